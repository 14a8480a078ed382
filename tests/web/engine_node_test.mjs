// The WebAssembly engine under Node (through engine_under_node.cjs): its bench
// counts the native signature, `stop` ends a `go infinite` within a tenth of a
// second, and a game's end, `ucinewgame` and a new position work as natively.
//
//   node engine_node_test.mjs BUILD_WEB SIGNATURE_FILE
//
// Exit 77 (skipped) when the engine has not been built (make web).
import {spawn} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

const SKIP = 77;
const STOP_WITHIN_MS = 100;
const INFINITE_BEFORE_STOP_MS = 1000;
const ANSWER_WAIT_MS = 60000;

const [buildWeb, signatureFile] = process.argv.slice(2).map((a) => a && resolve(a));
const runner = join(dirname(fileURLToPath(import.meta.url)), 'engine_under_node.cjs');
if (!buildWeb || !signatureFile) {
    console.error('usage: node engine_node_test.mjs BUILD_WEB SIGNATURE_FILE');
    process.exit(2);
}
const engineScript = join(buildWeb, 'kestrove.js');
if (!existsSync(engineScript)) {
    console.log(`skipped: no ${engineScript} (make web)`);
    process.exit(SKIP);
}

const failures = [];
function check(condition, message) {
    console.log(`${condition ? 'ok' : 'FAIL'}: ${message}`);
    if (!condition) failures.push(message);
}

// One engine process: send lines, wait for a line that matches.
function startEngine(args = []) {
    const child = spawn(process.execPath, [runner, engineScript, ...args], {stdio: ['pipe', 'pipe', 'inherit']});
    const lines = [];
    const waiters = [];
    let rest = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
        const parts = (rest + chunk).split('\n');
        rest = parts.pop();
        for (const line of parts) {
            lines.push({line, at: performance.now()});
            for (const waiter of [...waiters]) waiter();
        }
    });
    const exited = new Promise((done) => child.on('exit', (code) => done(code)));
    let seen = 0;
    return {
        lines,
        exited,
        send(text) {
            child.stdin.write(text + '\n');
        },
        close() {
            child.stdin.end();
        },
        // The next line (after those already waited for) that matches `pattern`.
        waitFor(pattern, ms = ANSWER_WAIT_MS) {
            return new Promise((done, fail) => {
                const timer = setTimeout(() => fail(new Error(`no line matching ${pattern} within ${ms} ms`)), ms);
                const look = () => {
                    for (; seen < lines.length; ++seen) {
                        if (pattern.test(lines[seen].line)) {
                            const found = lines[seen++];
                            clearTimeout(timer);
                            waiters.splice(waiters.indexOf(look), 1);
                            done(found);
                            return;
                        }
                    }
                };
                waiters.push(look);
                look();
            });
        },
    };
}

try {
    // The bench: the search's signature, the same as natively.
    const signature = readFileSync(signatureFile, 'utf8').trim().split(/\s+/)[0];
    const bench = startEngine(['bench']);
    const total = await bench.waitFor(/^\d+ nodes \d+ nps$/, 600000);
    console.log(`figure: WebAssembly bench under Node: ${total.line}`);
    check(total.line.split(' ')[0] === signature, `bench counts ${signature} nodes (${total.line})`);
    check((await bench.exited) === 0, 'the bench ends with status 0');

    const engine = startEngine();
    engine.send('uci');
    await engine.waitFor(/^uciok$/);
    engine.send('isready');
    await engine.waitFor(/^readyok$/);

    // stop ends an infinite search at once.
    engine.send('position startpos moves e2e4 e7e5');
    engine.send('setoption name OwnBook value false');
    engine.send('go infinite');
    await engine.waitFor(/^info depth/);
    await new Promise((done) => setTimeout(done, INFINITE_BEFORE_STOP_MS));
    const sent = performance.now();
    engine.send('stop');
    const best = await engine.waitFor(/^bestmove /);
    const took = best.at - sent;
    console.log(`figure: stop to bestmove: ${took.toFixed(1)} ms`);
    check(took < STOP_WITHIN_MS, `stop ends go infinite within ${STOP_WITHIN_MS} ms (${took.toFixed(1)} ms)`);
    check(/^bestmove [a-h][1-8][a-h][1-8]/.test(best.line), `the stopped search names a move (${best.line})`);

    // The end of a game: mate on the board, then no move to make.
    engine.send('position startpos moves f2f3 e7e5 g2g4 d8h4');
    engine.send('go depth 3');
    const none = await engine.waitFor(/^bestmove /);
    check(none.line === 'bestmove 0000', `a mated side has no move (${none.line})`);

    // A mate in one is found, also after ucinewgame and a FEN.
    engine.send('ucinewgame');
    engine.send('position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1');
    engine.send('go depth 4');
    const mate = await engine.waitFor(/^bestmove /);
    check(mate.line.startsWith('bestmove a1a8'), `the back-rank mate after ucinewgame (${mate.line})`);

    // A bad position is refused with a line, and the previous one stays.
    engine.send('position fen this is no fen');
    const refused = await engine.waitFor(/^info string position refused/);
    check(refused !== null, 'a malformed FEN is refused with an info string');
    engine.send('go depth 4');
    const again = await engine.waitFor(/^bestmove /);
    check(again.line.startsWith('bestmove a1a8'), `the previous position stays (${again.line})`);

    // A new position within the same game; then quit ends the program.
    engine.send('position startpos moves e2e4');
    engine.send('go depth 5');
    const reply = await engine.waitFor(/^bestmove /);
    check(/^bestmove [a-h][2-7][a-h][1-8]/.test(reply.line), `black answers 1. e4 (${reply.line})`);
    engine.send('quit');
    check((await engine.exited) === 0, 'quit ends the engine with status 0');
} catch (error) {
    check(false, error.message);
}
process.exit(failures.length === 0 ? 0 : 1);
