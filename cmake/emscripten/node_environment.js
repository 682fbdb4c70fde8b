// Linked ahead of the web build's test programs, which run under Node: they
// see the process's environment through getenv, as native programs do
// (emscripten's runtime otherwise gives a fixed one of its own).
if (typeof process === 'object' && process.env) {
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    if (typeof ENV === 'object') Object.assign(ENV, process.env);
  });
}
