// Serves Kestrove's page (build-web/, built by `make web`) on a loopback
// port, with the headers that make it cross-origin isolated: the engine's
// threads share their memory, which browsers allow only to such pages.
//
//   node tools/web_serve.mjs [FOLDER [PORT]]      (defaults: build-web, 8035)
//
// The browser test imports serveFolder to serve the page on a port of its own.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const DEFAULT_PORT = 8035;
const LOOPBACK = '127.0.0.1';

const CONTENT_TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.json': 'application/json',
    '.txt': 'text/plain; charset=utf-8',
    '.map': 'application/json',
};

// Cross-origin isolation (SharedArrayBuffer for the engine's threads), every
// file the page's own, from this origin alone; checked again at each load, so
// that a new build is what the page runs.
const ISOLATION_HEADERS = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Cache-Control': 'no-cache',
};

// The file a request names inside `root`, or null when it names none there.
async function fileOf(root, url) {
    let path;
    try {
        path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
    } catch {
        return null;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = resolve(root, '.' + path);
    if (file !== root && !file.startsWith(root + sep)) return null;
    try {
        return (await stat(file)).isFile() ? file : null;
    } catch {
        return null;
    }
}

// Serves `folder` on the loopback port (0: one the system picks); resolves to
// the server once it listens, its port in server.address().port and the bytes
// of every file it sent in server.bytesServed.
export function serveFolder(folder, port = DEFAULT_PORT) {
    const root = resolve(folder);
    const server = createServer(async (request, response) => {
        const file = request.method === 'GET' || request.method === 'HEAD' ? await fileOf(root, request.url) : null;
        if (file === null) {
            response.writeHead(404, {...ISOLATION_HEADERS, 'Content-Type': 'text/plain; charset=utf-8'});
            response.end('not found\n');
            return;
        }
        // A file the browser holds already is not sent again: the engine's
        // threads each load its script.
        const modified = (await stat(file)).mtime;
        modified.setMilliseconds(0);
        const since = Date.parse(request.headers['if-modified-since'] ?? '');
        if (!Number.isNaN(since) && since >= modified.getTime()) {
            response.writeHead(304, ISOLATION_HEADERS);
            response.end();
            return;
        }
        const body = await readFile(file);
        server.bytesServed += body.length;
        response.writeHead(200, {
            ...ISOLATION_HEADERS,
            'Last-Modified': modified.toUTCString(),
            'Content-Type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream',
            'Content-Length': body.length,
        });
        response.end(request.method === 'HEAD' ? undefined : body);
    });
    server.bytesServed = 0;  // what the page has downloaded, for the figures
    return new Promise((done, fail) => {
        server.once('error', fail);
        server.listen(port, LOOPBACK, () => done(server));
    });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
    const folder = process.argv[2] ?? 'build-web';
    const port = process.argv[3] === undefined ? DEFAULT_PORT : Number(process.argv[3]);
    if (!Number.isInteger(port) || port < 0 || port > 65535) {
        console.error(`web_serve: the port is a number from 0 to 65535, not "${process.argv[3]}"`);
        process.exit(2);
    }
    try {
        await stat(join(folder, 'index.html'));
    } catch {
        console.error(`web_serve: ${folder}/index.html is missing: build the page with \`make web\``);
        process.exit(2);
    }
    try {
        const server = await serveFolder(folder, port);
        console.log(`Kestrove's page: http://${LOOPBACK}:${server.address().port}/ (Ctrl+C ends it)`);
    } catch (error) {
        console.error(`web_serve: cannot listen on ${LOOPBACK}:${port}: ${error.message}`);
        process.exit(1);
    }
}
