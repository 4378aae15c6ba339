// The page side of the engine's web backends, run before the program
// starts (linked with --pre-js):
//  - the data folder /data lives in IndexedDB (IDBFS): read back before main
//    runs, written back after every store commit (Module.altuvoStorage.flush,
//    called by StoreSync) and whenever the page is hidden or closed;
//  - the research address defaults to the page's own origin;
//  - the browser starts audio suspended: it is resumed on the first pointer
//    up, touch end, click or key (a tap-only phone player hears it too);
//  - Module.altuvoFrames keeps the time of the first frame and the
//    main-thread milliseconds of recent frames (for measurements);
//  - the game's full-screen control: a tap or click that ends inside it
//    requests full screen from within that event (see the end);
//  - entering full screen asks for landscape orientation (see the end).
Module.preRun = Module.preRun || [];
if (typeof Module.preRun === 'function') Module.preRun = [Module.preRun];
Module.preRun.push(function () {
  var dir = '/data';
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  ENV['XDG_DATA_HOME'] = dir;
  if (!ENV['ALTUVO_RESEARCH_URL'] && /^https?:$/.test(location.protocol)) ENV['ALTUVO_RESEARCH_URL'] = location.origin;
  addRunDependency('altuvo-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('storage: the saved data could not be read back: ' + err);
    removeRunDependency('altuvo-storage');
  });
});

Module.altuvoStorage = {
  busy: false,
  again: false,
  flushes: 0,
  flush: function (why) {
    var self = this;
    if (self.busy) { self.again = true; return; }
    self.busy = true;
    FS.syncfs(false, function (err) {
      self.busy = false;
      if (err) console.warn('storage: could not be saved (' + why + '): ' + err);
      else self.flushes++;
      if (self.again) { self.again = false; self.flush('queued'); }
    });
  },
};
addEventListener('pagehide', function () { Module.altuvoStorage.flush('pagehide'); });
document.addEventListener('visibilitychange', function () {
  if (document.visibilityState === 'hidden') Module.altuvoStorage.flush('hidden');
});

(function () {
  function resume(event) {
    try {
      var ctx = (typeof AL !== 'undefined' && AL.currentCtx) ? AL.currentCtx.audioCtx : null;
      if (ctx && ctx.state !== 'running') {
        ctx.resume().then(function () { console.log('audio: resumed by ' + event.type); });
      }
    } catch (e) {}
  }
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function (type) {
    addEventListener(type, resume, true);
  });
})();

Module.altuvoFrames = { first: 0, count: 0, recent: [], started: 0 };
Module.preMainLoop = function () { Module.altuvoFrames.started = performance.now(); };
Module.postMainLoop = function () {
  var f = Module.altuvoFrames, now = performance.now();
  f.count++;
  if (!f.first) { f.first = now; console.log('altuvo: first frame at ' + now.toFixed(0) + ' ms'); }
  f.recent.push(now - f.started);
  if (f.recent.length > 600) f.recent.shift();
};

// A phone held upright shows the turn-your-device screen; where the browser
// allows it (only in full screen, and only on devices that can turn), the
// page asks for landscape as soon as full screen is entered - entering it
// (F11, Alt+Enter) is itself tied to the player's key or tap - and lets go
// when full screen ends. Desktop browsers refuse the lock; that is fine.
(function () {
  function changed() {
    var o = screen.orientation;
    if (!o || typeof o.lock !== 'function') return;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      o.lock('landscape').then(function () {
        console.log('orientation: locked to landscape');
      }, function (err) {
        console.log('orientation: landscape not locked (' + (err && err.name) + ')');
      });
    } else if (typeof o.unlock === 'function') {
      try { o.unlock(); } catch (e) {}
    }
  }
  document.addEventListener('fullscreenchange', changed);
  document.addEventListener('webkitfullscreenchange', changed);
})();

// The full-screen control (engine/platform/FullScreenRequest): the game
// arms the area it draws the control in (CSS pixels of the canvas) on every
// frame it shows it. Browsers honour a full-screen request only inside the
// handler of the player's gesture, so the request is made here, in the
// listener for the end of the tap or click, not by the game a frame later.
// The whole page goes full screen; the canvas follows the page's size.
Module.altuvoFullscreen = {
  target: null,
  pending: false,
  requests: 0,
  arm: function (x, y, w, h) { this.target = w > 0 && h > 0 ? { x: x, y: y, w: w, h: h } : null; },
};
(function () {
  var F = Module.altuvoFullscreen;
  function active() { return document.fullscreenElement || document.webkitFullscreenElement; }
  function ended(event) {
    var t = F.target, canvas = Module.canvas;
    if (!t || !canvas || F.pending || active()) return;
    var p = event.changedTouches ? event.changedTouches[0] : event;
    if (!p) return;
    var r = canvas.getBoundingClientRect();
    var x = p.clientX - r.left, y = p.clientY - r.top;
    if (x < t.x || y < t.y || x > t.x + t.w || y > t.y + t.h) return;
    var page = document.documentElement;
    var request = page.requestFullscreen || page.webkitRequestFullscreen;
    if (!request) return;
    F.pending = true;
    F.requests++;
    var done = function (what) { F.pending = false; console.log('fullscreen: ' + what); };
    try {
      var promise = request.call(page, { navigationUI: 'hide' });
      if (promise && typeof promise.then === 'function') {
        promise.then(function () { done('entered by ' + event.type); },
                     function (err) { done('refused (' + (err && err.name) + ')'); });
      } else {
        done('requested by ' + event.type);
      }
    } catch (e) {
      done('refused (' + e + ')');
    }
  }
  // A touch ends with pointerup and then touchend: the first one asks.
  addEventListener('pointerup', ended, true);
  addEventListener('touchend', ended, true);
})();
