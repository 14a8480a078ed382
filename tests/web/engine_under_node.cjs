// Runs the WebAssembly engine (build-web/kestrove.js) under Node as a native
// engine runs: standard input in, each output line on standard output, the
// arguments as its command line (`bench`, `--version`, ...). The tests and
// the speed figures drive it as a child process, one engine per process, as
// the engine's runtime ends its process when main() returns.
//
//   node engine_under_node.cjs build-web/kestrove.js [ARGUMENTS...]
'use strict';
const fs = require('fs');
const path = require('path');

const script = process.argv[2];
if (!script) {
    process.stderr.write('usage: node engine_under_node.cjs KESTROVE_JS [ARGUMENTS...]\n');
    process.exit(2);
}
const engine = path.resolve(script);
const folder = path.dirname(engine);

// Emscripten's loader of this age would fetch() a file path under Node 18
// and later; handing it the module's bytes avoids the fetch.
const engineModule = {
    arguments: process.argv.slice(3),
    wasmBinary: fs.readFileSync(path.join(folder, 'kestrove.wasm')),
    locateFile: (name) => path.join(folder, name),
    print: (line) => fs.writeSync(1, line + '\n'),
    printErr: (line) => fs.writeSync(2, line + '\n'),
    onRuntimeInitialized() {
        const module = engineModule;
        process.stdin.on('data', (chunk) => {
            const at = module._malloc(chunk.length);
            module.writeArrayToMemory(chunk, at);
            const taken = module._kestroveInput(at, chunk.length);
            module._free(at);
            if (!taken) process.stderr.write('engine_under_node: input refused (too much waiting)\n');
        });
        process.stdin.on('end', () => module._kestroveEndInput());
    },
};
// The script reads its settings from a `Module` of its scope, as a page's
// script does from the global one: a function whose parameter it is.
const run = new Function('Module', 'require', '__filename', '__dirname', 'module', fs.readFileSync(engine, 'utf8'));
run(engineModule, require, engine, folder, undefined);
