// Kestrove's page in a real browser: Debian's Chromium, headless, driven by
// playwright-core. It serves build-web/ on a loopback port, plays a whole game
// by clicks at the lowest level (to its end, or 40 moves), takes a move back,
// analyses a FEN in three lines and stops, reads the evaluation graph and the
// PGN, and holds the console to no error and the page to no request off its
// own server. Screenshots mid-game and in analysis go to the artefact folder.
//
//   node browser_test.mjs BUILD_WEB NODE_MODULES ARTEFACTS
//
// Exit 77 (skipped) without the page, the npm packages or Chromium.
import {execFileSync} from 'node:child_process';
import {existsSync, mkdirSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const SKIP = 77;
const MAX_MOVES = 40;            // the person's moves in the game at the lowest level
const SCREENSHOT_AFTER = 8;      // the mid-game screenshot, after this many of them
const ENGINE_WAIT_MS = 60000;    // an answer of the engine at most (a loaded machine)
const READY_WAIT_MS = 120000;
const ANALYSIS_FEN = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 9';
const ANALYSIS_LINES = 3;
const ANIMATION_MS = 300;        // the board's moves take 150 ms to draw
const SPEED_SEARCH_MS = 5000;    // the timed search of the speed figure

const [buildWeb, nodeModules, artefacts] = process.argv.slice(2).map((a) => a && resolve(a));
const here = dirname(fileURLToPath(import.meta.url));

function skip(reason) {
    console.log(`skipped: ${reason}`);
    process.exit(SKIP);
}

function findChromium() {
    if (process.env.CHROMIUM) return process.env.CHROMIUM;
    for (const name of ['chromium', 'chromium-browser']) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim();
        } catch {
            // not this name
        }
    }
    return null;
}

if (!buildWeb || !nodeModules || !artefacts) {
    console.error('usage: node browser_test.mjs BUILD_WEB NODE_MODULES ARTEFACTS');
    process.exit(2);
}
if (!existsSync(join(buildWeb, 'index.html')) || !existsSync(join(buildWeb, 'kestrove.wasm'))) {
    skip(`no page in ${buildWeb} (make web)`);
}
if (!existsSync(join(nodeModules, 'playwright-core')) || !existsSync(join(nodeModules, 'chess.js'))) {
    skip(`no npm packages in ${nodeModules} (npm ci in web/)`);
}
const chromiumPath = findChromium();
if (!chromiumPath) skip('no Chromium (Debian\'s chromium, or CHROMIUM=path)');

const {chromium} = await import(pathToFileURL(join(nodeModules, 'playwright-core/index.mjs')).href);
const {Chess} = await import(pathToFileURL(join(nodeModules, 'chess.js/dist/esm/chess.js')).href);
const {serveFolder} = await import(pathToFileURL(join(here, '../../tools/web_serve.mjs')).href);

const failures = [];
function check(condition, message) {
    if (!condition) {
        failures.push(message);
        console.log(`FAIL: ${message}`);
    }
}

// A fixed choice among the legal moves, so that runs repeat: a mate first,
// then the capture of the most valuable piece, else a move drawn by a
// seeded generator.
const VALUE = {p: 1, n: 3, b: 3, r: 5, q: 9};
let seed = 20260101;
function random() {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
}
function chooseMove(fen) {
    const game = new Chess(fen);
    const moves = game.moves({verbose: true});
    const mate = moves.find((m) => m.san.endsWith('#'));
    if (mate) return mate;
    const captures = moves.filter((m) => m.captured).sort((a, b) => VALUE[b.captured] - VALUE[a.captured]);
    if (captures.length && random() < 0.7) return captures[0];
    return moves[Math.floor(random() * moves.length)];
}

mkdirSync(artefacts, {recursive: true});
const server = await serveFolder(buildWeb, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const launchArgs = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                    '--disable-component-update', '--disable-sync'];
const browser = await chromium.launch({executablePath: chromiumPath, headless: true, args: launchArgs});
const consoleErrors = [];
const foreignRequests = [];
let exitCode = 0;
const page = await browser.newPage({viewport: {width: 1200, height: 900}});
try {
    page.on('console', (message) => {
        if (message.type() === 'error') consoleErrors.push(message.text());
    });
    page.on('pageerror', (error) => consoleErrors.push(`page error: ${error.message}`));
    page.on('request', (request) => {
        const url = request.url();
        if (!url.startsWith(origin) && !url.startsWith('blob:') && !url.startsWith('data:')) foreignRequests.push(url);
    });

    await page.goto(`${origin}/`);
    await page.waitForFunction(() => window.kestrove && window.kestrove.readyMs !== null, null, {timeout: READY_WAIT_MS});
    const readyMs = await page.evaluate(() => window.kestrove.readyMs);
    console.log(`figure: from opening the page to the engine's readyok: ${readyMs.toFixed(0)} ms`);
    check(await page.evaluate(() => window.crossOriginIsolated), 'the page is cross-origin isolated');

    // A game at the lowest level, the person white, half a second a move.
    await page.selectOption('#level', '380');
    await page.selectOption('#colour', 'w');
    await page.selectOption('#move-time', '500');
    await page.click('#new-game');
    await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Your move'));

    const fen = () => page.evaluate(() => window.kestrove.state.game.fen());
    const plies = () => page.evaluate(() => window.kestrove.state.game.history().length);
    const over = () => page.evaluate(() => window.kestrove.state.over);
    async function clickSquare(square) {
        const box = await page.locator(`#board rect.square[data-square="${square}"]`).boundingBox();
        await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
    }

    const fensBeforeMyMoves = [];
    let myMoves = 0;
    let promotions = 0;
    while (myMoves < MAX_MOVES && !(await over())) {
        const before = await fen();
        const move = chooseMove(before);
        fensBeforeMyMoves.push(before);
        const pliesBefore = await plies();
        if (process.env.VERBOSE) console.log(`move ${myMoves + 1}: ${move.san}`);
        // As a person would: once the engine's move has been drawn.
        await page.waitForSelector(`#board g.pieces g[data-square="${move.from}"]`);
        await page.waitForTimeout(ANIMATION_MS);
        await clickSquare(move.from);
        await clickSquare(move.to);
        if (move.promotion) {
            ++promotions;
            await page.click(`g.promotion-dialog-button-group[data-piece="w${move.promotion}"]`);
        }
        ++myMoves;
        // The engine's answer: its move played, or the game over.
        await page.waitForFunction((count) => {
            const state = window.kestrove.state;
            return state.over !== null || (state.game.history().length >= count + 2 && state.game.turn() === 'w');
        }, pliesBefore, {timeout: ENGINE_WAIT_MS});
        const after = await plies();
        check(after >= pliesBefore + 1, `move ${myMoves} (${move.san}) was played by the click`);
        if (myMoves === SCREENSHOT_AFTER) await page.screenshot({path: join(artefacts, 'mid-game.png')});
    }
    const ended = await over();
    console.log(`the game: ${myMoves} moves of mine, ${ended ?? 'not over after ' + MAX_MOVES + ' moves'}`);

    // The record: the PGN replays to the page's position, the graph has the engine's scores.
    const pgn = await page.inputValue('#pgn');
    const replay = new Chess();
    replay.loadPgn(pgn);
    check(replay.fen() === (await fen()), 'the PGN replays to the position on the board');
    check(replay.history().length === (await plies()), 'the PGN holds every move of the game');
    const points = await page.locator('#graph circle.point').count();
    const enginePlies = Math.floor((await plies()) / 2);
    console.log(`the evaluation graph: ${points} points for ${enginePlies} moves of the engine`);
    check(points >= Math.min(enginePlies, 1) && points <= (await plies()) + 1, 'the graph shows the engine\'s scores');
    check((await page.locator('#graph polyline.curve').count()) === (points > 1 ? 1 : 0), 'the graph draws its curve');

    // Take back: the position before my last move, my turn again.
    await page.click('#take-back');
    await page.waitForFunction((target) => window.kestrove.state.game.fen() === target,
                               fensBeforeMyMoves[fensBeforeMyMoves.length - 1], {timeout: ENGINE_WAIT_MS})
        .catch(() => check(false, 'take back restores the position before my last move'));
    check((await page.evaluate(() => window.kestrove.state.game.turn())) === 'w', 'after take back it is my move');
    check((await page.locator('#graph circle.point').count()) <= points, 'take back drops the scores of the moves taken back');

    // Analysis of a FEN in three lines, then stop.
    await page.fill('#fen', ANALYSIS_FEN);
    await page.click('#set-fen');
    await page.click('#analyse');
    await page.waitForFunction((count) => {
        const items = document.querySelectorAll('#lines li');
        return items.length === count && [...items].every((li) => li.textContent.trim().length > 0);
    }, ANALYSIS_LINES, {timeout: ENGINE_WAIT_MS});
    await page.waitForTimeout(1500);
    await page.screenshot({path: join(artefacts, 'analysis.png')});
    const lines = await page.locator('#lines li').allTextContents();
    console.log(`analysis lines:\n  ${lines.join('\n  ')}`);
    check(lines.every((line) => /^[+-]?\d+\.\d\d|mates/.test(line)), 'each analysis line starts with its score');
    check(new Set(lines.map((line) => line.split(/\s+/).slice(1, 3).join(' '))).size === ANALYSIS_LINES,
          'the three lines begin with three different moves');
    const wdl = await page.textContent('#wdl-text');
    check(/White wins [\d.]+%, draw [\d.]+%, Black wins [\d.]+%/.test(wdl), `the win/draw/loss odds are shown (${wdl})`);
    await page.click('#stop');
    await page.waitForFunction(() => document.getElementById('status').textContent === 'Analysis stopped.', null,
                               {timeout: 5000})
        .catch(() => check(false, 'stop ends the analysis'));
    check(await page.isEnabled('#analyse'), 'after stop the analysis can start again');
    check((await page.evaluate(() => window.kestrove.state.game.fen())) === ANALYSIS_FEN, 'the FEN set up is analysed');

    // A bad FEN changes nothing and says why.
    await page.fill('#fen', 'not a position');
    await page.click('#set-fen');
    check((await page.textContent('#fen-error')).startsWith('Not a position'), 'a bad FEN is refused with a message');
    check((await page.evaluate(() => window.kestrove.state.game.fen())) === ANALYSIS_FEN, 'a bad FEN changes nothing');

    // The figures: what the page downloaded.
    console.log(`figure: the page downloaded ${(server.bytesServed / 1024).toFixed(0)} KiB (engine, book, page, libraries)`);
    // The engine's speed in Chromium: a fresh worker's timed search of the analysed position.
    const nps = await page.evaluate(([fenToSearch, ms]) => new Promise((done) => {
        const worker = new Worker('engine-worker.js');
        let last = 0;
        worker.onmessage = (event) => {
            const line = String(event.data);
            const found = / nps (\d+)/.exec(line);
            if (found) last = Number(found[1]);
            if (line.startsWith('bestmove')) {
                worker.terminate();
                done(last);
            }
        };
        for (const line of ['uci', 'setoption name OwnBook value false', `position fen ${fenToSearch}`, `go movetime ${ms}`]) {
            worker.postMessage(line);
        }
    }), [ANALYSIS_FEN, SPEED_SEARCH_MS]);
    console.log(`figure: nodes per second in Chromium, go movetime ${SPEED_SEARCH_MS} of the analysed position: ${nps}`);
    console.log(`screenshots: ${join(artefacts, 'mid-game.png')} ${join(artefacts, 'analysis.png')}`);
} catch (error) {
    console.log(`FAIL: ${error.stack ?? error}`);
    console.log(`the page said: ${await page.textContent('#status').catch(() => '?')}`);
    await page.screenshot({path: join(artefacts, 'failure.png')}).catch(() => {});
    exitCode = 1;
} finally {
    await browser.close();
    server.close();
}
check(consoleErrors.length === 0, `no error in the console (${consoleErrors.join(' | ')})`);
check(foreignRequests.length === 0, `no request off the page's server (${foreignRequests.join(' ')})`);
if (failures.length > 0) exitCode = 1;
console.log(exitCode === 0 ? "the page plays, analyses and records in Chromium" : `failed (${failures.length} checks)`);
process.exit(exitCode);
