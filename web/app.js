// Kestrove's page: a game against the engine at a chosen level, its thoughts
// (line, score, win/draw/loss odds, the game's evaluation graph), analysis of
// any position in three lines, and the game as PGN. The engine runs in a Web
// Worker and is spoken to in UCI; chess.js keeps the game's record and knows
// the rules for the person's moves, the engine judges its own.
import {Chess, DEFAULT_POSITION, validateFen} from 'chess.js';
import {Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE} from 'cm-chessboard/src/Chessboard.js';
import {Markers} from 'cm-chessboard/src/extensions/markers/Markers.js';
import {PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE} from 'cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js';
import {Accessibility} from 'cm-chessboard/src/extensions/accessibility/Accessibility.js';

const FULL_STRENGTH = 2080;
const ANALYSIS_LINES = 3;
const CLOCK_TICK_MS = 100;
// Scores on the graph and in the bar: centipawns turned into an expectation
// from -1 to 1, so that a won position does not flatten the rest.
const GRAPH_SCALE_CP = 400;
const MATE_CP = 100000;
const GRAPH_HEIGHT = 120;
const GRAPH_MIN_PLIES = 20;

const $ = (id) => document.getElementById(id);

// ---------------------------------------------------------------------------
// The engine: lines in by postMessage, each line out as a message.
class Engine {
    constructor(url) {
        this.worker = new Worker(url);
        this.listeners = new Set();
        this.worker.onmessage = (event) => {
            for (const line of String(event.data).split('\n')) {
                if (line) for (const listener of [...this.listeners]) listener(line);
            }
        };
        this.worker.onerror = (event) => fail(`the engine stopped: ${event.message ?? 'an error in its worker'}`);
        this.search = null;  // {done: Promise of the bestmove line}
    }

    send(line) {
        this.worker.postMessage(line);
    }

    // The first line from now on that `accept` takes.
    waitFor(accept) {
        return new Promise((done) => {
            const listener = (line) => {
                if (!accept(line)) return;
                this.listeners.delete(listener);
                done(line);
            };
            this.listeners.add(listener);
        });
    }

    async ready() {
        const answer = this.waitFor((line) => line === 'readyok');
        this.send('isready');
        await answer;
    }

    // Starts a search; `onInfo` hears its info lines. Resolves with the bestmove line.
    go(position, goCommand, onInfo) {
        const listener = (line) => {
            if (line.startsWith('info ')) onInfo(line);
        };
        this.listeners.add(listener);
        const done = this.waitFor((line) => line.startsWith('bestmove')).then((line) => {
            this.listeners.delete(listener);
            this.search = null;
            return line;
        });
        this.search = {done};
        this.send(position);
        this.send(goCommand);
        return done;
    }

    // Ends the running search, if any, and waits for its bestmove.
    async stop() {
        if (!this.search) return;
        const {done} = this.search;
        this.send('stop');
        await done;
    }
}

// ---------------------------------------------------------------------------
// The page's state.
const state = {
    game: new Chess(),
    startFen: DEFAULT_POSITION,
    human: 'w',
    elo: FULL_STRENGTH,
    clock: null,      // {base, increment, left: {w, b}, since: timestamp of the side's turn start}
    moveTime: 1000,
    mode: 'play',     // 'play' against the engine, or 'analyse'
    over: null,       // the result text once the game has ended
    result: '*',
    scores: [],       // scores[ply]: the engine's score (white's view, centipawns) of the position after ply moves
    token: 0,         // the current search: answers of older searches are dropped
    engineReady: false,
};
let engine;
let board;
let clockTimer = null;

function fail(message) {
    setStatus(`Error: ${message}`);
    console.error(message);
}

function setStatus(text) {
    $('status').textContent = text;
}

// ---------------------------------------------------------------------------
// Reading the engine's info lines.
function parseInfo(line) {
    const words = line.split(/\s+/);
    const info = {multipv: 1};
    for (let i = 1; i < words.length; ++i) {
        switch (words[i]) {
            case 'depth': info.depth = Number(words[++i]); break;
            case 'multipv': info.multipv = Number(words[++i]); break;
            case 'nodes': info.nodes = Number(words[++i]); break;
            case 'nps': info.nps = Number(words[++i]); break;
            case 'score':
                if (words[i + 1] === 'cp') info.cp = Number(words[i + 2]);
                if (words[i + 1] === 'mate') info.mate = Number(words[i + 2]);
                i += 2;
                if (words[i + 1] === 'lowerbound' || words[i + 1] === 'upperbound') info.bound = words[++i];
                break;
            case 'wdl':
                info.wdl = [Number(words[i + 1]), Number(words[i + 2]), Number(words[i + 3])];
                i += 3;
                break;
            case 'pv': info.pv = words.slice(i + 1); i = words.length; break;
            case 'string': i = words.length; break;
            default: break;
        }
    }
    return info.cp === undefined && info.mate === undefined ? null : info;
}

// A score as centipawns from white's view; mates as a large value.
function whiteCentipawns(info, sideToMove) {
    const own = info.mate !== undefined ? Math.sign(info.mate) * (MATE_CP - Math.abs(info.mate)) : info.cp;
    return sideToMove === 'w' ? own : -own;
}

function scoreText(info, sideToMove) {
    const sign = sideToMove === 'w' ? 1 : -1;
    if (info.mate !== undefined) {
        const mate = info.mate * sign;
        return mate > 0 ? `White mates in ${mate}` : `Black mates in ${-mate}`;
    }
    const pawns = (info.cp * sign) / 100;
    return `${pawns > 0 ? '+' : ''}${pawns.toFixed(2)}`;
}

// The engine's line in the moves' usual notation, from the position `fen`.
function lineText(fen, pv) {
    const replay = new Chess(fen);
    const moves = [];
    for (const uci of pv ?? []) {
        let move;
        try {
            move = replay.move({from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4]});
        } catch {
            break;
        }
        const number = replay.moveNumber();
        if (move.color === 'w') moves.push(`${number}. ${move.san}`);
        else moves.push(moves.length === 0 ? `${number - 1}… ${move.san}` : move.san);
    }
    return moves.join(' ');
}

function showInfo(info, fen, sideToMove) {
    if (info.multipv === 1) {
        $('score').textContent = scoreText(info, sideToMove);
        $('depth').textContent = info.depth ? `depth ${info.depth}${info.nps ? `, ${Math.round(info.nps / 1000)} kN/s` : ''}` : '';
        if (info.wdl) showWdl(info.wdl, sideToMove);
    }
    const lines = $('lines');
    while (lines.children.length < info.multipv) lines.appendChild(document.createElement('li'));
    lines.children[info.multipv - 1].textContent = `${scoreText(info, sideToMove)}  ${lineText(fen, info.pv)}`;
}

// The odds come per mille for the side to move; the bar is white's at the left.
function showWdl([win, draw, loss], sideToMove) {
    const [white, black] = sideToMove === 'w' ? [win, loss] : [loss, win];
    $('wdl-white').style.width = `${white / 10}%`;
    $('wdl-draw').style.width = `${draw / 10}%`;
    $('wdl-black').style.width = `${black / 10}%`;
    $('wdl-text').textContent = `White wins ${(white / 10).toFixed(1)}%, draw ${(draw / 10).toFixed(1)}%, Black wins ${(black / 10).toFixed(1)}%`;
}

function clearThinking() {
    $('score').textContent = '–';
    $('depth').textContent = '';
    $('lines').replaceChildren();
    $('wdl-text').textContent = '';
    for (const id of ['wdl-white', 'wdl-draw', 'wdl-black']) $(id).style.width = '0';
}

// ---------------------------------------------------------------------------
// The evaluation graph: the engine's scores of the game so far, ply by ply.
function expectation(cp) {
    return 2 / (1 + Math.exp(-cp / GRAPH_SCALE_CP)) - 1;
}

function drawGraph() {
    const svg = $('graph');
    const width = Math.max(svg.clientWidth, 200);
    const height = GRAPH_HEIGHT;
    const plies = Math.max(state.game.history().length, GRAPH_MIN_PLIES);
    const x = (ply) => (ply / plies) * (width - 8) + 4;
    const y = (cp) => height / 2 - expectation(cp) * (height / 2 - 6);
    svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    const points = [];
    state.scores.forEach((cp, ply) => {
        if (cp !== undefined && cp !== null) points.push([ply, cp]);
    });
    const parts = [`<line class="zero" x1="0" x2="${width}" y1="${height / 2}" y2="${height / 2}"/>`];
    if (points.length > 1) {
        parts.push(`<polyline class="curve" points="${points.map(([p, cp]) => `${x(p)},${y(cp)}`).join(' ')}"/>`);
    }
    const current = state.game.history().length;
    for (const [ply, cp] of points) {
        const text = cp >= MATE_CP / 2 ? 'White mates' : cp <= -MATE_CP / 2 ? 'Black mates' : (cp / 100).toFixed(2);
        parts.push(`<circle class="point${ply === current ? ' current' : ''}" data-ply="${ply}" data-cp="${cp}" ` +
                   `cx="${x(ply)}" cy="${y(cp)}" r="3"><title>after ply ${ply}: ${text}</title></circle>`);
    }
    svg.innerHTML = parts.join('');
    svg.setAttribute('aria-label', `Evaluation graph: ${points.length} scores over ${current} plies`);
}

// ---------------------------------------------------------------------------
// The record: PGN and FEN.
function levelName() {
    return state.elo >= FULL_STRENGTH ? 'Kestrove (full strength)' : `Kestrove (level ${state.elo})`;
}

function updateRecord() {
    const game = state.game;
    game.setHeader('Event', 'Kestrove in the browser');
    game.setHeader('Site', 'Browser');
    const today = new Date();
    game.setHeader('Date', `${today.getFullYear()}.${String(today.getMonth() + 1).padStart(2, '0')}.${String(today.getDate()).padStart(2, '0')}`);
    const person = state.mode === 'analyse' ? 'Analysis' : 'You';
    game.setHeader('White', state.human === 'w' || state.mode === 'analyse' ? person : levelName());
    game.setHeader('Black', state.human === 'b' || state.mode === 'analyse' ? person : levelName());
    if (state.startFen !== DEFAULT_POSITION) {
        game.setHeader('SetUp', '1');
        game.setHeader('FEN', state.startFen);
    }
    game.setHeader('Result', state.result);
    $('pgn').value = game.pgn();
    if (document.activeElement !== $('fen')) $('fen').value = game.fen();
}

function refresh() {
    board.setPosition(state.game.fen(), true);
    updateRecord();
    drawGraph();
    $('take-back').disabled = state.game.history().length === 0;
    showClocks();
}

// ---------------------------------------------------------------------------
// The end of a game.
function gameEnd() {
    const game = state.game;
    if (game.isCheckmate()) {
        const winner = game.turn() === 'w' ? 'Black' : 'White';
        return {text: `${winner} wins by checkmate`, result: winner === 'White' ? '1-0' : '0-1'};
    }
    if (game.isStalemate()) return {text: 'Draw by stalemate', result: '1/2-1/2'};
    if (game.isInsufficientMaterial()) return {text: 'Draw: neither side can mate', result: '1/2-1/2'};
    if (game.isThreefoldRepetition()) return {text: 'Draw by threefold repetition', result: '1/2-1/2'};
    if (game.isDraw()) return {text: 'Draw by the fifty-move rule', result: '1/2-1/2'};
    return null;
}

function finish(text, result) {
    state.over = text;
    state.result = result;
    stopClock();
    setStatus(`${text} (${result}). New game starts another.`);
    updateRecord();
}

function turnStatus() {
    if (state.over) return;
    if (state.mode === 'analyse') {
        setStatus('Analysis: move either side on the board, or analyse the position.');
        return;
    }
    const side = state.game.turn() === 'w' ? 'White' : 'Black';
    setStatus(state.game.turn() === state.human ? `Your move (${side})` : `Kestrove is thinking (${side})…`);
}

// ---------------------------------------------------------------------------
// The clock, when the game has one.
function formatClock(ms) {
    const total = Math.max(0, Math.ceil(ms / 1000));
    return `${Math.floor(total / 60)}:${String(total % 60).padStart(2, '0')}`;
}

function clockLeft(side) {
    const clock = state.clock;
    const running = clockTimer !== null && state.game.turn() === side;
    return clock.left[side] - (running ? performance.now() - clock.since : 0);
}

function showClocks() {
    const top = $('clock-top');
    const bottom = $('clock-bottom');
    top.hidden = bottom.hidden = !state.clock;
    if (!state.clock) return;
    const bottomSide = board.getOrientation() === COLOR.white ? 'w' : 'b';
    const topSide = bottomSide === 'w' ? 'b' : 'w';
    for (const [element, side] of [[top, topSide], [bottom, bottomSide]]) {
        element.textContent = `${side === 'w' ? 'White' : 'Black'} ${formatClock(clockLeft(side))}`;
        element.classList.toggle('running', clockTimer !== null && state.game.turn() === side);
    }
}

function startClock() {
    if (!state.clock || state.over || state.mode !== 'play') return;
    state.clock.since = performance.now();
    clockTimer = setInterval(() => {
        showClocks();
        const side = state.game.turn();
        if (clockLeft(side) <= 0) {
            state.token++;
            engine.stop();
            const winner = side === 'w' ? 'Black' : 'White';
            state.clock.left[side] = 0;
            finish(`${winner} wins on time`, winner === 'White' ? '1-0' : '0-1');
            showClocks();
        }
    }, CLOCK_TICK_MS);
}

// The side that has just moved: its time is taken off and its increment added.
function stopClock(moved) {
    if (clockTimer === null) return;
    clearInterval(clockTimer);
    clockTimer = null;
    if (moved && state.clock) {
        state.clock.left[moved] += state.clock.increment - (performance.now() - state.clock.since);
    }
}

// ---------------------------------------------------------------------------
// Moves: the person's, the engine's, and what follows each.
function positionCommand() {
    const moves = state.game.history({verbose: true}).map((m) => m.from + m.to + (m.promotion ?? ''));
    const start = state.startFen === DEFAULT_POSITION ? 'startpos' : `fen ${state.startFen}`;
    return `position ${start}${moves.length ? ` moves ${moves.join(' ')}` : ''}`;
}

function afterMove() {
    stopClock(state.game.turn() === 'w' ? 'b' : 'w');
    refresh();
    const end = gameEnd();
    if (end) {
        finish(end.text, end.result);
        return;
    }
    if (state.mode === 'analyse') {
        turnStatus();
        if (analysing) analyse();
        return;
    }
    startClock();
    turnStatus();
    if (state.game.turn() !== state.human) engineMove();
}

async function engineMove() {
    const token = ++state.token;
    await engine.stop();
    if (token !== state.token) return;
    const limit = state.elo < FULL_STRENGTH;
    engine.send(`setoption name MultiPV value 1`);
    engine.send(`setoption name UCI_AnalyseMode value false`);
    engine.send(`setoption name UCI_LimitStrength value ${limit}`);
    if (limit) engine.send(`setoption name UCI_Elo value ${state.elo}`);
    let go = `go movetime ${state.moveTime}`;
    if (state.clock) {
        const c = state.clock;
        go = `go wtime ${Math.max(1, Math.round(clockLeft('w')))} btime ${Math.max(1, Math.round(clockLeft('b')))} ` +
             `winc ${c.increment} binc ${c.increment}`;
    }
    const fen = state.game.fen();
    const side = state.game.turn();
    clearThinking();
    let last = null;
    const answer = await engine.go(positionCommand(), go, (line) => {
        const info = parseInfo(line);
        if (!info || token !== state.token) return;
        if (info.multipv === 1 && !info.bound) last = info;
        showInfo(info, fen, side);
    });
    if (token !== state.token || state.over) return;
    const uci = answer.split(/\s+/)[1];
    let move = null;
    try {
        move = state.game.move({from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4]});
    } catch {
        move = null;
    }
    if (!move) {
        fail(`the engine answered "${answer}", which is no legal move here`);
        return;
    }
    if (last) state.scores[state.game.history().length] = whiteCentipawns(last, side);
    afterMove();
}

// The person's move from the board; promotions ask for the piece first.
function humanMayMove() {
    if (!state.engineReady || state.over) return false;
    return state.mode === 'analyse' || state.game.turn() === state.human;
}

function tryMove(from, to, promotion) {
    try {
        return state.game.move({from, to, promotion});
    } catch {
        return null;
    }
}

function onBoardInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            if (!humanMayMove()) return false;
            const moves = state.game.moves({square: event.squareFrom, verbose: true});
            board.removeLegalMovesMarkers();
            board.addLegalMovesMarkers(moves);
            return moves.length > 0;
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            board.removeLegalMovesMarkers();
            const legal = state.game.moves({square: event.squareFrom, verbose: true}).filter((m) => m.to === event.squareTo);
            if (legal.length === 0) return false;
            if (legal[0].promotion) {
                const colour = state.game.turn() === 'w' ? COLOR.white : COLOR.black;
                board.showPromotionDialog(event.squareTo, colour, (result) => {
                    if (result && result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected &&
                        tryMove(event.squareFrom, event.squareTo, result.piece.charAt(1))) {
                        afterMove();
                    } else {
                        board.setPosition(state.game.fen(), true);
                    }
                });
                return true;
            }
            if (!tryMove(event.squareFrom, event.squareTo)) return false;
            setTimeout(afterMove);
            return true;
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
        case INPUT_EVENT_TYPE.moveInputFinished:
            board.removeLegalMovesMarkers();
            return true;
        default:
            return true;
    }
}

// ---------------------------------------------------------------------------
// The buttons.
async function newGame() {
    state.token++;
    stopAnalysis(false);
    await engine.stop();
    stopClock();
    const colour = $('colour').value;
    state.human = colour === 'random' ? (Math.random() < 0.5 ? 'w' : 'b') : colour;
    state.elo = Number($('level').value);
    state.moveTime = Number($('move-time').value);
    const control = $('time-control').value;
    if (control === 'none') {
        state.clock = null;
    } else {
        const [base, increment] = control.split('+').map(Number);
        state.clock = {base: base * 1000, increment: increment * 1000, left: {w: base * 1000, b: base * 1000}, since: 0};
    }
    state.game = new Chess();
    state.startFen = DEFAULT_POSITION;
    state.mode = 'play';
    state.over = null;
    state.result = '*';
    state.scores = [];
    clearThinking();
    engine.send('ucinewgame');
    await engine.ready();
    board.setOrientation(state.human === 'w' ? COLOR.white : COLOR.black);
    $('fen-error').textContent = '';
    refresh();
    startClock();
    turnStatus();
    if (state.game.turn() !== state.human) engineMove();
}

// Takes back the person's last move (and the engine's answer to it), or in
// analysis the last move; a search under way is dropped.
async function takeBack() {
    const token = ++state.token;
    await engine.stop();
    if (token !== state.token) return;
    stopClock();
    const game = state.game;
    if (game.history().length === 0) return;
    if (state.mode === 'play') {
        if (game.turn() !== state.human || state.over) game.undo();
        if (game.turn() !== state.human && game.history().length > 0) game.undo();
        if (game.turn() !== state.human && game.history().length > 0) game.undo();
    } else {
        game.undo();
    }
    state.scores.length = Math.min(state.scores.length, game.history().length + 1);
    state.over = null;
    state.result = '*';
    clearThinking();
    refresh();
    if (state.mode === 'play') {
        startClock();
        turnStatus();
        if (game.turn() !== state.human) engineMove();
    } else {
        turnStatus();
        if (analysing) analyse();
    }
}

let analysing = false;

function stopAnalysis(wait = true) {
    analysing = false;
    $('stop').disabled = true;
    $('analyse').disabled = false;
    const stopped = engine.stop();
    return wait ? stopped : undefined;
}

// Infinite analysis of the board's position in three lines, until Stop.
async function analyse() {
    const token = ++state.token;
    stopClock();
    await engine.stop();
    if (token !== state.token) return;
    state.mode = 'analyse';
    analysing = true;
    $('stop').disabled = false;
    $('analyse').disabled = true;
    engine.send(`setoption name UCI_LimitStrength value false`);
    engine.send(`setoption name UCI_AnalyseMode value true`);
    engine.send(`setoption name MultiPV value ${ANALYSIS_LINES}`);
    const fen = state.game.fen();
    const side = state.game.turn();
    const ply = state.game.history().length;
    clearThinking();
    updateRecord();
    turnStatus();
    if (state.over) {
        setStatus(`${state.over}: nothing to analyse.`);
        stopAnalysis();
        return;
    }
    await engine.go(positionCommand(), 'go infinite', (line) => {
        const info = parseInfo(line);
        if (!info || token !== state.token) return;
        showInfo(info, fen, side);
        if (info.multipv === 1 && !info.bound) {
            state.scores[ply] = whiteCentipawns(info, side);
            drawGraph();
        }
    });
    if (token === state.token) {
        analysing = false;
        $('stop').disabled = true;
        $('analyse').disabled = false;
        setStatus('Analysis stopped.');
    }
}

async function setFen() {
    const fen = $('fen').value.trim();
    const check = validateFen(fen);
    if (!check.ok) {
        $('fen-error').textContent = `Not a position: ${check.error}`;
        return;
    }
    $('fen-error').textContent = '';
    state.token++;
    const wasAnalysing = analysing;
    await stopAnalysis();
    stopClock();
    state.game = new Chess(fen);
    state.startFen = fen;
    state.mode = 'analyse';
    state.scores = [];
    state.result = '*';
    state.over = null;
    clearThinking();
    refresh();
    const end = gameEnd();
    if (end) finish(end.text, end.result);
    else turnStatus();
    if (wasAnalysing && !end) analyse();
}

async function copyText(text, what) {
    try {
        await navigator.clipboard.writeText(text);
        setStatus(`${what} copied.`);
    } catch {
        setStatus(`${what}: select the text and copy it (the browser refused the clipboard).`);
    }
}

function downloadPgn() {
    const blob = new Blob([$('pgn').value + '\n'], {type: 'application/x-chess-pgn'});
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'kestrove-game.pgn';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href));
}

// ---------------------------------------------------------------------------
async function start() {
    board = new Chessboard($('board'), {
        position: DEFAULT_POSITION,
        assetsUrl: './lib/cm-chessboard/assets/',
        style: {borderType: BORDER_TYPE.frame, pieces: {file: 'pieces/standard.svg'}, animationDuration: 150},
        extensions: [
            {class: Markers},
            {class: PromotionDialog},
            {class: Accessibility, props: {keyboardMoveInput: true, movePieceForm: true, boardAsTable: false, piecesAsList: false}},
        ],
    });
    board.enableMoveInput(onBoardInput);
    $('new-game').addEventListener('click', () => newGame());
    $('take-back').addEventListener('click', () => takeBack());
    $('flip').addEventListener('click', () => {
        board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white);
        showClocks();
    });
    $('analyse').addEventListener('click', () => analyse());
    $('stop').addEventListener('click', () => stopAnalysis());
    $('set-fen').addEventListener('click', () => setFen());
    $('fen').addEventListener('keydown', (event) => {
        if (event.key === 'Enter') setFen();
    });
    $('copy-fen').addEventListener('click', () => copyText(state.game.fen(), 'FEN'));
    $('copy-pgn').addEventListener('click', () => copyText($('pgn').value, 'PGN'));
    $('download-pgn').addEventListener('click', downloadPgn);
    window.addEventListener('resize', drawGraph);
    refresh();

    engine = new Engine('engine-worker.js');
    if (!window.crossOriginIsolated) {
        fail('the page is not cross-origin isolated, so the engine cannot start its threads: serve it with `make web-serve`');
        return;
    }
    const uciok = engine.waitFor((line) => line === 'uciok');
    engine.send('uci');
    await uciok;
    engine.send('setoption name UCI_ShowWDL value true');
    await engine.ready();
    window.kestrove.readyMs = performance.now();
    state.engineReady = true;
    await newGame();
}

// What the browser test reads: the time to the engine's first readyok.
window.kestrove = {readyMs: null, state};
start().catch((error) => fail(error.message));
