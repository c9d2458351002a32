// The page's side of the demo: loads the program, fetches the two texture
// maps from this folder into its file system, starts it (?seed=S fixes the
// seed, else the clock's seed is written into the address; ?pace=MACHINE
// draws at a period PC's pace; ?pause=0 leaves out the two seconds after
// each picture; ?threads=N renders on at most N threads), steps its frame
// cycle from each animation frame, draws the frame on the canvas, and
// passes keys, clicks and taps in as key presses. A seed that is no number,
// a pace that is none, a count of threads that is none, or a page opened
// from disk, gets one line instead.
// A cross-origin-isolated page runs the program that renders rows on
// several threads (orbeline-threads.js); served without the headers that
// make it one, the page installs its service worker (isolate.js), which
// adds them, and loads itself again through it. Where that cannot be, it
// runs orbeline.js on its own thread. The pictures are the same.
// The frame's size, the pace and the numbers of the states come from the
// program (orbeline_numbers). document.body.dataset.state tells how far it is: loading, text (start-up
// lines), rendering, picture (the time is printed), waiting (an error,
// until a key), ended; dataset.pictures counts the finished pictures,
// dataset.threads the threads that render them, and window.orbelineTimes
// holds the last ones' printed and render times.
'use strict';

(function () {
  const textureFiles = ['jupiter2.pcx', 'earth2.pcx'];
  // The most threads a picture is rendered on: a 60 Hz frame's worth of
  // the dearest picture needs about four, and more only wait on each other.
  const mostThreads = 8;
  // Keys that never end the demo on their own, as on the desktop.
  const modifiers = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock', 'NumLock',
                             'ScrollLock', 'OS', 'Fn', 'FnLock', 'Hyper', 'Super', 'Symbol']);

  const text = document.getElementById('text');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  let program = null, numbers = null, state = null, image = null;
  let keysBeforeStart = 0;
  let pictures = 0;
  let threads = 1;  // rendering the rows; a picture that grows does a row a thread a step

  function setState(name) { document.body.dataset.state = name; }

  function key() {
    if (program) program._orbeline_key(); else ++keysBeforeStart;
  }
  window.addEventListener('keydown', (event) => {
    if (!modifiers.has(event.key) && !event.repeat) key();
  });
  window.addEventListener('pointerdown', key);

  function showText() {
    text.textContent = program.UTF8ToString(program._orbeline_text());
    text.hidden = false;
    canvas.hidden = true;
  }

  function showFrame() {
    const frame = program._orbeline_frame(), palette = program._orbeline_palette();
    const heap = program.HEAPU8, pixels = image.data;
    for (let i = 0, p = 0; i < numbers.frameWidth * numbers.frameHeight; ++i, p += 4) {
      const c = 3 * heap[frame + i];
      pixels[p] = heap[palette + c];
      pixels[p + 1] = heap[palette + c + 1];
      pixels[p + 2] = heap[palette + c + 2];
      pixels[p + 3] = 255;
    }
    context.putImageData(image, 0, 0);
    text.hidden = true;
    canvas.hidden = false;
  }

  // The last pictures (keptTimes), each as [printed time, time of its steps,
  // animation frames it was drawn over], seconds (window.orbelineTimes).
  const times = [], keptTimes = 1000;
  window.orbelineTimes = times;
  let last = null, work = 0, firstTick = 0, ticks = 0, lastWork = Infinity;

  // One animation frame: rows for a few milliseconds, or one poll of the
  // pause or of the wait after an error. A picture starts at the start of
  // an animation frame, and there it may take longer (pictureMilliseconds)
  // than one that goes on (stepMilliseconds), so that a picture that fits in
  // a display frame is done in it and prints its own render time, not a wait
  // for the next frame. After a picture that took at most half of that time
  // the next is drawn in one step; otherwise a row a thread a step, to show
  // it grow.
  function tick() {
    const start = performance.now();
    let budget = numbers.stepMilliseconds, result;
    ++ticks;
    do {
      let rows = threads;
      if (last === state.next || last === state.picture) {
        budget = numbers.pictureMilliseconds;
        work = 0;
        firstTick = ticks;
        if (lastWork <= numbers.pictureMilliseconds / 2) rows = numbers.imageRows;
      }
      const before = performance.now();
      result = program._orbeline_step(rows);
      if (result === state.rendering || result === state.picture) work += performance.now() - before;
      if (result === state.picture) {
        ++pictures;
        lastWork = work;
        times.push([program._orbeline_frame_time(), work / 1000, ticks - firstTick + 1]);
        if (times.length > keptTimes) times.shift();
      }
      last = result;
    } while ((result === state.rendering || result === state.next) && performance.now() - start < budget);
    if (result === state.ended) {
      showText();
      canvas.remove();
      setState('ended');
      return;
    }
    if (program._orbeline_graphics()) showFrame(); else showText();
    document.body.dataset.pictures = String(pictures);
    if (result === state.waiting) setState('waiting');
    else if (result === state.picture || result === state.pausing) setState('picture');
    else setState('rendering');
    requestAnimationFrame(tick);
  }

  async function fetchTexture(name) {
    try {
      const response = await fetch(name, { cache: 'no-cache' });
      if (!response.ok) return;  // left out: the program reports it as not found
      program.FS.writeFile(name, new Uint8Array(await response.arrayBuffer()));
    } catch (error) {
      console.error(`orbeline: ${name}: ${error}`);
    }
  }

  // A page that cannot run says why in one line, and stays as it is.
  function refuse(line) {
    text.textContent = line + '\n';
    text.hidden = false;
    canvas.remove();
    setState('ended');
  }

  // Where the page is not cross-origin isolated, its service worker is
  // installed and the page loaded again through it, once; true when the
  // page is being replaced so. A page that cannot have a service worker
  // (not served from https:// or localhost), or that is loaded through it
  // and still not isolated, runs on one thread.
  async function isolate() {
    const key = 'orbeline-isolating';
    const storage = (() => { try { return window.sessionStorage; } catch { return null; } })();
    if (window.crossOriginIsolated) {
      storage?.removeItem(key);
      return false;
    }
    if (!window.isSecureContext || !('serviceWorker' in navigator) || !storage || storage.getItem(key)) return false;
    try {
      await navigator.serviceWorker.register('isolate.js');
      await navigator.serviceWorker.ready;
    } catch (error) {
      console.warn(`orbeline: no service worker, one thread: ${error}`);
      return false;
    }
    storage.setItem(key, '1');
    location.reload();
    return true;
  }

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${name} could not be loaded`));
      document.body.appendChild(script);
    });
  }

  async function run() {
    // Opened from disk, the browser would fetch no texture map.
    if (location.protocol === 'file:') {
      refuse('orbeline: this page must be served, not opened as a file ' +
             '(in its folder: python3 -m http.server 8000, then open http://localhost:8000/)');
      return;
    }
    const seed = new URLSearchParams(location.search).get('seed');
    const seedValue = seed === null || seed.trim() === '' ? NaN : Number(seed);
    if (seed !== null && !Number.isFinite(seedValue)) {
      refuse(`orbeline: ?seed=${seed} is not a number (for example ?seed=3)`);
      return;
    }
    const threadsText = new URLSearchParams(location.search).get('threads');
    // Digits only, as the desktop program's --threads takes them.
    const threadsValue = threadsText === null ? mostThreads : /^[0-9]+$/.test(threadsText) ? Number(threadsText) : NaN;
    if (!Number.isInteger(threadsValue) || threadsValue < 1) {
      refuse(`orbeline: ?threads=${threadsText} is not a count of threads (for example ?threads=1)`);
      return;
    }
    const wanted = Math.min(threadsValue, mostThreads, navigator.hardwareConcurrency || 1);
    if (wanted > 1 && await isolate()) return;
    threads = wanted > 1 && window.crossOriginIsolated ? wanted : 1;
    // A site built without the threads' program runs on one thread.
    if (threads > 1) {
      await loadScript('orbeline-threads.js').catch((error) => {
        console.warn(`orbeline: ${error.message}, one thread`);
        threads = 1;
      });
    }
    if (threads === 1) await loadScript('orbeline.js');
    program = await createOrbeline({ rowThreads: threads });
    document.body.dataset.threads = String(threads);
    numbers = JSON.parse(program.UTF8ToString(program._orbeline_numbers()));
    state = numbers.states;
    canvas.width = numbers.frameWidth;
    canvas.height = numbers.frameHeight;
    image = context.createImageData(numbers.frameWidth, numbers.frameHeight);
    const pace = new URLSearchParams(location.search).get('pace');
    if (pace !== null && !program.ccall('orbeline_pace', 'number', ['string'], [pace])) {
      refuse(`orbeline: ?pace=${pace} is not a pace (one of ${program.UTF8ToString(program._orbeline_paces())})`);
      return;
    }
    for (; keysBeforeStart > 0; --keysBeforeStart) program._orbeline_key();
    await Promise.all(textureFiles.map(fetchTexture));
    // Without ?seed= the run takes the clock's seed and keeps it in the
    // address, replacing this history entry, so that a reload or a shared
    // link replays the same scenes; the title shows it too.
    const runSeed = seed !== null ? seedValue : program._orbeline_clock_seed();
    if (seed === null) {
      const address = new URL(location.href);
      address.searchParams.set('seed', String(runSeed));
      history.replaceState(history.state, '', address);
    }
    document.title = `Orbeline \u2014 seed ${runSeed}`;
    const pause = new URLSearchParams(location.search).get('pause') !== '0';
    const result = program._orbeline_start(runSeed, 1, pause ? 1 : 0, threads);
    showText();
    if (result === state.ended) {
      canvas.remove();
      setState('ended');
      return;
    }
    setState(result === state.waiting ? 'waiting' : 'text');
    if (result === state.waiting) {
      requestAnimationFrame(tick);
      return;
    }
    // Once the banner is on screen, part of its time renders the first
    // scenes on a copy (orbeline_warm_up), so that the browser has compiled
    // the renderer fully before the first picture is timed.
    const bannerStart = performance.now();
    requestAnimationFrame(() => setTimeout(() => {
      program._orbeline_warm_up(numbers.warmUpMilliseconds);
      const left = numbers.bannerMilliseconds - (performance.now() - bannerStart);
      setTimeout(() => requestAnimationFrame(tick), Math.max(0, left));
    }, 0));
  }

  run().catch((error) => {
    text.textContent = `orbeline: ${error}`;
    setState('ended');
  });
})();
