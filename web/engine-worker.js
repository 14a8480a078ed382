// The engine's Web Worker: Kestrove compiled to WebAssembly, spoken to in UCI.
// Each message to the worker is a line (or several) of input; each line the
// engine writes comes back as one message. Lines sent before the engine has
// started wait here and go in, in order, once it has.
'use strict';

const waiting = [];
let started = false;

function give(text) {
    const bytes = text.endsWith('\n') ? text : text + '\n';
    const size = Module.lengthBytesUTF8(bytes);
    const at = Module._malloc(size + 1);
    Module.stringToUTF8(bytes, at, size + 1);
    const taken = Module._kestroveInput(at, size);
    Module._free(at);
    if (!taken) postMessage('info string error: the engine has too much input waiting; the line is dropped');
}

self.onmessage = (event) => {
    const text = String(event.data);
    if (started) {
        give(text);
    } else {
        waiting.push(text);
    }
};

var Module = {
    // The engine's threads load the engine's script, not this one.
    mainScriptUrlOrBlob: 'kestrove.js',
    print: (line) => postMessage(line),
    printErr: (line) => postMessage('info string ' + line),
    onRuntimeInitialized() {
        started = true;
        for (const text of waiting.splice(0)) give(text);
    },
};

importScripts('kestrove.js');
