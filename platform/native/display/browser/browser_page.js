// The page side of the browser display (see browser_page.h for the calls):
// the windows' frames, captions, close buttons and canvases, the keyboard,
// message-box dialogs, and the animation frames at which the program's
// pixels are drawn and it gives the browser its turn.
//
// A page may follow the program's pace: after every animation frame that
// drew something, Module.onDisplayFrame({frames, time}) is called with the
// frames drawn so far and the frame's time (performance.now()).

mergeInto(LibraryManager.library, {
  $BrindlePage__deps: ['$callUserCallback'],
  $BrindlePage: {
    frame: 0,
    caption: 0,
    windows: {},
    events: [],
    frameInterval: 1000 / 60,
    lastFrameTime: 0,
    frames: 0,
    cursor: 'default',
    // The resume of a program that waits for events, and its timer.
    waiting: null,
    waitTimer: 0,
    frameRequested: false,
    channel: null,
    soonQueue: [],
    pendingFrame: [],

    // Win32 virtual-key codes by KeyboardEvent.code; letters follow the
    // keyboard layout (KeyboardEvent.key), as Win32's do.
    keyCodes: {
      Backspace: 0x08, Tab: 0x09, Enter: 0x0D, NumpadEnter: 0x0D, ShiftLeft: 0x10,
      ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12,
      Pause: 0x13, CapsLock: 0x14, Escape: 0x1B, Space: 0x20, PageUp: 0x21, PageDown: 0x22,
      End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28,
      Insert: 0x2D, Delete: 0x2E, NumpadMultiply: 0x6A, NumpadAdd: 0x6B,
      NumpadSubtract: 0x6D, NumpadDecimal: 0x6E, NumpadDivide: 0x6F
    },
    // Keys whose browser default would take the keyboard away from the
    // window (focus moves, scrolling, the browser's menu bar).
    keptKeys: {
      Tab: 1, Space: 1, PageUp: 1, PageDown: 1, End: 1, Home: 1, ArrowLeft: 1, ArrowUp: 1,
      ArrowRight: 1, ArrowDown: 1, AltLeft: 1, AltRight: 1, F10: 1
    },
    // The keys Win32 calls extended.
    extendedKeys: {
      ControlRight: 1, AltRight: 1, Insert: 1, Delete: 1, Home: 1, End: 1, PageUp: 1,
      PageDown: 1, ArrowLeft: 1, ArrowUp: 1, ArrowRight: 1, ArrowDown: 1, NumpadEnter: 1,
      NumpadDivide: 1
    },
    // The page's event kinds and fields, in the order of browser_page.h.
    kind: {close: 0, keyDown: 1, keyUp: 2, move: 3, buttonDown: 4, buttonUp: 5, wheel: 6,
           focus: 7, blur: 8},

    virtualKey: function(e) {
      if (e.key && e.key.length === 1) {
        var c = e.key.toUpperCase().charCodeAt(0);
        if (c >= 0x41 && c <= 0x5A) return c;
      }
      var code = e.code || '';
      var m = /^Key([A-Z])$/.exec(code);
      if (m) return m[1].charCodeAt(0);
      m = /^Digit([0-9])$/.exec(code);
      if (m) return 0x30 + Number(m[1]);
      m = /^Numpad([0-9])$/.exec(code);
      if (m) return 0x60 + Number(m[1]);
      m = /^F([0-9]+)$/.exec(code);
      if (m && Number(m[1]) >= 1 && Number(m[1]) <= 24) return 0x6F + Number(m[1]);
      return BrindlePage.keyCodes[code] || 0;
    },

    push: function(event) {
      BrindlePage.events.push(event);
      if (BrindlePage.waiting) BrindlePage.endWait();
    },

    // Gives the program the thread back. Its exit ends it through an
    // exception that the runtime's callback wrapper takes as the exit.
    resume: function(wakeUp, value) {
      callUserCallback(function() { wakeUp(value); });
    },

    endWait: function() {
      var resume = BrindlePage.waiting;
      BrindlePage.waiting = null;
      clearTimeout(BrindlePage.waitTimer);
      BrindlePage.waitTimer = 0;
      if (resume) resume();
    },

    // Runs `fn` in a task of its own, right after the current one: the
    // browser finishes the frame first, and no timer clamping applies.
    soon: function(fn) {
      if (!BrindlePage.channel) {
        BrindlePage.channel = new MessageChannel();
        BrindlePage.channel.port1.onmessage = function() {
          var fns = BrindlePage.soonQueue;
          BrindlePage.soonQueue = [];
          for (var i = 0; i < fns.length; ++i) fns[i]();
        };
      }
      BrindlePage.soonQueue.push(fn);
      BrindlePage.channel.port2.postMessage(0);
    },

    // Asks for the next animation frame; `then`, if given, runs in a task
    // right after it.
    requestFrame: function(then) {
      if (then) BrindlePage.pendingFrame.push(then);
      if (BrindlePage.frameRequested) return;
      BrindlePage.frameRequested = true;
      requestAnimationFrame(BrindlePage.onFrame);
    },

    onFrame: function(time) {
      BrindlePage.frameRequested = false;
      if (BrindlePage.lastFrameTime > 0) {
        var gap = time - BrindlePage.lastFrameTime;
        // Frames skipped (a hidden tab, a long box) say nothing of the pace.
        if (gap > 0 && gap < 100) {
          BrindlePage.frameInterval += (gap - BrindlePage.frameInterval) / 8;
        }
      }
      BrindlePage.lastFrameTime = time;
      if (BrindlePage.drawStaged()) {
        BrindlePage.frames += 1;
        var hook = Module['onDisplayFrame'];
        if (hook) {
          hook({frames: BrindlePage.frames, time: time});
        }
      }
      var then = BrindlePage.pendingFrame;
      BrindlePage.pendingFrame = [];
      for (var i = 0; i < then.length; ++i) BrindlePage.soon(then[i]);
    },

    drawStaged: function() {
      var drew = false;
      for (var id in BrindlePage.windows) {
        var w = BrindlePage.windows[id];
        var s = w.staged;
        if (!s) continue;
        w.staged = null;
        if (s.width !== w.canvas.width || s.height !== w.canvas.height) continue;
        var bytes = new Uint8ClampedArray(HEAPU8.buffer, s.rgba, s.width * s.height * 4);
        w.context.putImageData(new ImageData(bytes, s.width, s.height), 0, 0);
        drew = true;
      }
      return drew;
    },

    place: function(w, title, x, y, width, height) {
      var f = BrindlePage.frame, c = BrindlePage.caption;
      w.root.style.left = (x - f) + 'px';
      w.root.style.top = (y - c - f) + 'px';
      w.title.textContent = title;
      w.root.setAttribute('aria-label', title);
      if (w.canvas.width !== width || w.canvas.height !== height) {
        w.canvas.width = width;
        w.canvas.height = height;
      }
      w.canvas.style.width = width + 'px';
      w.canvas.style.height = height + 'px';
      document.title = title;
    },

    makeWindow: function(pageId) {
      var f = BrindlePage.frame, c = BrindlePage.caption;
      var root = document.createElement('div');
      root.className = 'win32-window';
      root.setAttribute('role', 'group');
      root.tabIndex = 0;
      root.style.cssText = 'position:fixed;box-sizing:content-box;margin:0;padding:0;' +
          'border:' + f + 'px solid #52606d;background:#52606d;outline:none;' +
          'box-shadow:0 4px 24px rgba(0,0,0,.35)';
      var bar = document.createElement('div');
      bar.className = 'win32-caption';
      bar.style.cssText = 'box-sizing:border-box;height:' + c + 'px;display:flex;' +
          'align-items:center;color:#fff;font:13px/1 system-ui,sans-serif;padding:0 0 0 4px;' +
          'user-select:none;overflow:hidden';
      var title = document.createElement('span');
      title.className = 'win32-title';
      title.style.cssText = 'flex:1;white-space:nowrap;overflow:hidden;text-overflow:ellipsis';
      var close = document.createElement('button');
      close.className = 'win32-close';
      close.type = 'button';
      close.setAttribute('aria-label', 'Close');
      close.title = 'Close';
      close.textContent = '\u2715';
      close.style.cssText = 'box-sizing:border-box;height:' + (c - 2) + 'px;width:' +
          (c + 8) + 'px;margin:0 1px;padding:0;border:0;border-radius:2px;' +
          'background:#c0392b;color:#fff;font:12px/1 system-ui,sans-serif;cursor:pointer';
      var canvas = document.createElement('canvas');
      canvas.className = 'win32-client';
      canvas.style.cssText = 'display:block;margin:0;padding:0;background:#fff;touch-action:none;' +
          'cursor:' + BrindlePage.cursor;
      bar.appendChild(title);
      bar.appendChild(close);
      root.appendChild(bar);
      root.appendChild(canvas);

      var push = function(kind, fields) {
        var event = {kind: kind, id: pageId, key: 0, alt: 0, repeat: 0, extended: 0, x: 0, y: 0,
                     button: 0, delta: 0, horizontal: 0};
        for (var name in fields) event[name] = fields[name];
        BrindlePage.push(event);
      };
      var kinds = BrindlePage.kind;
      close.addEventListener('click', function() { push(kinds.close, {}); });
      var onKey = function(e) {
        var key = BrindlePage.virtualKey(e);
        if (key === 0) return;
        if (BrindlePage.keptKeys[e.code] && !e.ctrlKey && !e.metaKey) e.preventDefault();
        push(e.type === 'keydown' ? kinds.keyDown : kinds.keyUp, {
          key: key,
          alt: e.altKey ? 1 : 0,
          repeat: e.repeat ? 1 : 0,
          extended: BrindlePage.extendedKeys[e.code] ? 1 : 0
        });
      };
      root.addEventListener('keydown', onKey);
      root.addEventListener('keyup', onKey);
      root.addEventListener('focus', function() { push(kinds.focus, {}); });
      root.addEventListener('blur', function() { push(kinds.blur, {}); });

      // The pointer in client pixels; while a button is held the canvas
      // keeps it, wherever it goes.
      var at = function(e) {
        var box = canvas.getBoundingClientRect();
        return {x: Math.floor(e.clientX - box.left), y: Math.floor(e.clientY - box.top)};
      };
      var withButton = function(e, fields) {
        fields.button = e.button === 1 ? 1 : e.button === 2 ? 2 : 0;
        return fields;
      };
      canvas.addEventListener('pointermove', function(e) { push(kinds.move, at(e)); });
      canvas.addEventListener('pointerdown', function(e) {
        root.focus({preventScroll: true});
        canvas.setPointerCapture(e.pointerId);
        push(kinds.buttonDown, withButton(e, at(e)));
        e.preventDefault();
      });
      canvas.addEventListener('pointerup', function(e) {
        push(kinds.buttonUp, withButton(e, at(e)));
      });
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      canvas.addEventListener('wheel', function(e) {
        // 120 a notch, as Win32 counts: a notch is 100 pixels or 3 lines.
        var scale = e.deltaMode === 0 ? 1.2 : e.deltaMode === 1 ? 40 : 120;
        var position = at(e);
        if (e.deltaY !== 0) {
          push(kinds.wheel, {x: position.x, y: position.y, delta: Math.round(-e.deltaY * scale)});
        }
        if (e.deltaX !== 0) {
          push(kinds.wheel, {x: position.x, y: position.y, delta: Math.round(e.deltaX * scale),
                             horizontal: 1});
        }
        e.preventDefault();
      }, {passive: false});
      return {
        root: root,
        title: title,
        canvas: canvas,
        context: canvas.getContext('2d'),
        staged: null
      };
    },

    iconOf: function(icon) {
      // The seam's icon order: none, error, question, warning, information.
      return [null, ['\u26D4', 'Error'], ['?', 'Question'], ['\u26A0', 'Warning'],
              ['\u2139', 'Information']][icon] || null;
    }
  },

  brindle_page_open__deps: ['$BrindlePage'],
  brindle_page_open: function(frame, caption) {
    if (typeof document === 'undefined' || typeof requestAnimationFrame === 'undefined') {
      return 0;
    }
    BrindlePage.frame = frame;
    BrindlePage.caption = caption;
    return 1;
  },

  brindle_page_close__deps: ['$BrindlePage'],
  brindle_page_close: function() {
    for (var id in BrindlePage.windows) {
      BrindlePage.windows[id].root.remove();
    }
    BrindlePage.windows = {};
    BrindlePage.events = [];
  },

  brindle_page_viewport__deps: ['$BrindlePage'],
  brindle_page_viewport: function(width, height) {
    HEAP32[width >> 2] = document.documentElement.clientWidth;
    HEAP32[height >> 2] = document.documentElement.clientHeight;
  },

  brindle_page_show__deps: ['$BrindlePage'],
  brindle_page_show: function(pageId, title, x, y, width, height) {
    var w = BrindlePage.makeWindow(pageId);
    BrindlePage.windows[pageId] = w;
    BrindlePage.place(w, UTF8ToString(title), x, y, width, height);
    document.body.appendChild(w.root);
    w.root.focus({preventScroll: true});
  },

  brindle_page_update__deps: ['$BrindlePage'],
  brindle_page_update: function(pageId, title, x, y, width, height) {
    var w = BrindlePage.windows[pageId];
    if (!w) return;
    w.staged = null;
    BrindlePage.place(w, UTF8ToString(title), x, y, width, height);
  },

  brindle_page_hide__deps: ['$BrindlePage'],
  brindle_page_hide: function(pageId) {
    var w = BrindlePage.windows[pageId];
    if (!w) return;
    w.root.remove();
    delete BrindlePage.windows[pageId];
    BrindlePage.events = BrindlePage.events.filter(function(e) { return e.id !== pageId; });
  },

  brindle_page_stage__deps: ['$BrindlePage'],
  brindle_page_stage: function(pageId, rgba, width, height) {
    var w = BrindlePage.windows[pageId];
    if (!w) return;
    w.staged = rgba ? {rgba: rgba, width: width, height: height} : null;
  },

  brindle_page_set_cursor__deps: ['$BrindlePage'],
  brindle_page_set_cursor: function(cursor) {
    BrindlePage.cursor = UTF8ToString(cursor);
    for (var id in BrindlePage.windows) {
      BrindlePage.windows[id].canvas.style.cursor = BrindlePage.cursor;
    }
  },

  brindle_page_frame_interval__deps: ['$BrindlePage'],
  brindle_page_frame_interval: function() {
    return BrindlePage.frameInterval;
  },

  brindle_page_take_event__deps: ['$BrindlePage'],
  brindle_page_take_event: function(fields) {
    var e = BrindlePage.events.shift();
    if (!e) return 0;
    var values = [e.kind, e.id, e.key, e.alt, e.repeat, e.extended, e.x, e.y, e.button, e.delta,
                  e.horizontal];
    for (var i = 0; i < values.length; ++i) HEAP32[(fields >> 2) + i] = values[i];
    return 1;
  },

  brindle_page_next_frame__deps: ['$BrindlePage'],
  brindle_page_next_frame: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      BrindlePage.requestFrame(function() { BrindlePage.resume(wakeUp); });
    });
  },

  brindle_page_wait__deps: ['$BrindlePage'],
  brindle_page_wait: function(timeoutMs) {
    return Asyncify.handleSleep(function(wakeUp) {
      if (BrindlePage.events.length > 0 || timeoutMs === 0) {
        wakeUp();
        return;
      }
      BrindlePage.requestFrame(null);
      BrindlePage.waiting = function() { BrindlePage.soon(function() { BrindlePage.resume(wakeUp); }); };
      if (timeoutMs > 0) {
        BrindlePage.waitTimer = setTimeout(BrindlePage.endWait, timeoutMs);
      }
    });
  },

  brindle_page_message_box__deps: ['$BrindlePage'],
  brindle_page_message_box: function(text, caption, icon, count, ids, labels, defaultButton,
                                     escapeAnswer) {
    return Asyncify.handleSleep(function(wakeUp) {
      var dialog = document.createElement('dialog');
      dialog.className = 'win32-message-box';
      dialog.style.cssText = 'min-width:16em;max-width:40em;padding:0;border:1px solid #52606d;' +
          'font:14px/1.4 system-ui,sans-serif';
      var heading = document.createElement('h2');
      heading.id = 'win32-box-caption-' + Date.now();
      heading.textContent = UTF8ToString(caption);
      heading.style.cssText = 'margin:0;padding:4px 8px;font-size:13px;color:#fff;' +
          'background:#52606d';
      var body = document.createElement('div');
      body.style.cssText = 'display:flex;gap:12px;align-items:flex-start;padding:16px';
      var symbol = BrindlePage.iconOf(icon);
      if (symbol) {
        var mark = document.createElement('span');
        mark.setAttribute('role', 'img');
        mark.setAttribute('aria-label', symbol[1]);
        mark.textContent = symbol[0];
        mark.style.cssText = 'font-size:24px;line-height:1';
        body.appendChild(mark);
      }
      var message = document.createElement('p');
      message.id = heading.id + '-text';
      message.textContent = UTF8ToString(text);
      message.style.cssText = 'margin:0;white-space:pre-wrap';
      body.appendChild(message);
      var row = document.createElement('div');
      row.style.cssText = 'display:flex;gap:8px;justify-content:flex-end;padding:0 16px 12px';
      dialog.setAttribute('aria-labelledby', heading.id);
      dialog.setAttribute('aria-describedby', message.id);
      dialog.appendChild(heading);
      dialog.appendChild(body);
      dialog.appendChild(row);

      var answered = false;
      var answer = function(id) {
        if (answered) return;
        answered = true;
        if (dialog.open) dialog.close();
        dialog.remove();
        BrindlePage.soon(function() { BrindlePage.resume(wakeUp, id); });
      };
      var buttons = [];
      for (var i = 0; i < count; ++i) {
        var button = document.createElement('button');
        button.type = 'button';
        button.textContent = UTF8ToString(HEAP32[(labels >> 2) + i]);
        button.style.cssText = 'min-width:6em';
        (function(id) {
          button.addEventListener('click', function() { answer(id); });
        })(HEAP32[(ids >> 2) + i]);
        row.appendChild(button);
        buttons.push(button);
      }
      // Escape answers as the box's type says, or does nothing.
      dialog.addEventListener('cancel', function(e) {
        e.preventDefault();
        if (escapeAnswer !== 0) answer(escapeAnswer);
      });
      // A browser may close a dialog on its own; the box stays until a
      // button answers it.
      dialog.addEventListener('close', function() {
        if (!answered) dialog.showModal();
      });
      document.body.appendChild(dialog);
      dialog.showModal();
      if (buttons[defaultButton]) buttons[defaultButton].focus();
    });
  }
});
