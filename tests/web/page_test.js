// The page in Debian's Chromium, headless, served from 127.0.0.1: the first
// picture for ?seed=3 equals the native program's, pixel for pixel on lines
// 20..179 through the colour table, rendered on several threads; so does
// the page served without the cross-origin isolation headers, through its
// service worker, and on one thread with ?threads=1; at ?pace=486dx2-66 the picture grows
// row by row over its period time and is the native one; a page opened
// without a seed writes it into its address, which replays the same
// picture; a key or a click ends the demo, leaving the text panel with the
// banner; a missing and a
// rejected texture map show the desktop program's texts; a bad seed, a
// pace that is none, a count of threads that is none and a page opened
// from disk are refused with one line.
//   node page_test.js SITE NATIVE_PROGRAM
// playwright-core is looked up through NODE_PATH; the browser is the first
// chromium on PATH, or ORBELINE_CHROMIUM.
'use strict';

const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { nativeFrames, width, firstLine, lastLine } = require('./support.js');

const [site, binary] = process.argv.slice(2);
if (!site || !binary) {
  console.error('usage: node page_test.js SITE NATIVE_PROGRAM');
  process.exit(2);
}
const banner = ['ORBELINE G version 2.1 by Mervo', 'Loading texture maps...', ' \u25A0 jupiter...',
                ' \u25A0 earth...'];
const notPcx = Buffer.from('this is no PCX file\n');

function findChromium() {
  if (process.env.ORBELINE_CHROMIUM) return process.env.ORBELINE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  throw new Error('no chromium on PATH (apt-get install chromium, or set ORBELINE_CHROMIUM)');
}

// The site under /, cross-origin isolated, and so under /missing/ without
// jupiter2.pcx, and under /rejected/ with an earth2.pcx that is no PCX
// file; under /plain/ as a server sends it that knows nothing of isolation,
// and there, once server.plainGone is set, another site without the page.
const otherSite = '<!DOCTYPE html><title>Another site</title><p>Not the demo';

function serve() {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.pcx': 'application/octet-stream' };
  const isolation = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    let name = url.pathname.replace(/^\/(missing|rejected|plain)\//, '/');
    const variant = url.pathname.startsWith('/missing/') ? 'missing'
                  : url.pathname.startsWith('/rejected/') ? 'rejected'
                  : url.pathname.startsWith('/plain/') ? 'plain' : '';
    const writeHead = response.writeHead.bind(response);
    response.writeHead = (status, headers = {}) =>
      writeHead(status, variant === 'plain' ? headers : { ...headers, ...isolation });
    if (name === '/') name = '/index.html';
    const base = path.basename(name);
    if (variant === 'plain' && server.plainGone) {
      if (base === 'index.html') response.writeHead(200, { 'Content-Type': types['.html'] }).end(otherSite);
      else response.writeHead(404).end();
      return;
    }
    if (variant === 'missing' && base === 'jupiter2.pcx') {
      response.writeHead(404).end();
      return;
    }
    if (variant === 'rejected' && base === 'earth2.pcx') {
      response.writeHead(200, { 'Content-Type': types['.pcx'] }).end(notPcx);
      return;
    }
    const file = path.join(site, base);
    if (name !== '/' + base || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[path.extname(base)] || 'application/octet-stream' });
    response.end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The line the desktop program prints for the rejected map, from the
// program itself run on the same bytes.
function desktopRejection() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orbeline-rejected-'));
  try {
    fs.copyFileSync(path.join(site, 'jupiter2.pcx'), path.join(folder, 'jupiter2.pcx'));
    fs.writeFileSync(path.join(folder, 'earth2.pcx'), notPcx);
    try {
      execFileSync(binary, ['--frames', '1', '--output', path.join(folder, 'out')],
                   { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (error) {
      return error.stderr.toString().trim();
    }
    throw new Error('the native program accepted a file that is no PCX');
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The canvas's RGBA pixels against a native frame through its palette:
// the pixels that differ on lines 20..179 (the first few named), and the
// lit pixels of the time text on lines 0..7.
function againstNative(expected, pixels) {
  let differing = 0, timeText = 0;
  const first = [];
  for (let y = 0; y <= lastLine; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = y * width + x, c = expected.pixels[i];
      const rgb = [pixels[4 * i], pixels[4 * i + 1], pixels[4 * i + 2]];
      if (y < 8) {
        timeText += rgb.some((v) => v !== 0);
        continue;
      }
      if (y < firstLine) continue;
      const want = [expected.palette[3 * c], expected.palette[3 * c + 1], expected.palette[3 * c + 2]];
      if (rgb.some((v, k) => v !== want[k])) {
        if (first.length < 5) first.push(`(${x}, ${y}) ${rgb} for index ${c} = ${want}`);
        ++differing;
      }
    }
  }
  return { differing, first, timeText };
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push(true);
    console.log(`ok - ${name}`);
  } catch (error) {
    results.push(false);
    console.log(`not ok - ${name}\n  ${String(error.stack || error).replace(/\n/g, '\n  ')}`);
  }
}
function expect(condition, message) {
  if (!condition) throw new Error(message);
}

async function open(browser, url, errors) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 600 } });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto(url);
  return page;
}
const state = (page) => page.evaluate(() => document.body.dataset.state);
const waitForState = (page, name, timeout = 60000) =>
  page.waitForFunction((s) => document.body.dataset.state === s, name, { timeout });
const panelText = (page) => page.evaluate(() => document.getElementById('text').textContent);

async function main() {
  const expected = nativeFrames(binary, site, 3, 1)[0];
  const server = await serve();
  const base = `http://127.0.0.1:${server.address().port}`;
  const browser = await chromium.launch({
    executablePath: findChromium(),
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  try {
    await check('the first picture of ?seed=3 is the native one; a key ends the demo', async () => {
      const errors = [];
      const page = await open(browser, `${base}/index.html?seed=3`, errors);
      await waitForState(page, 'picture');
      const shot = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const pictures = document.body.dataset.pictures;
        const data = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
        const box = canvas.getBoundingClientRect();
        return { pixels: Array.from(data), pictures, after: document.body.dataset.pictures,
                 hidden: canvas.hidden, textHidden: document.getElementById('text').hidden,
                 aspect: box.width / box.height, fills: Math.max(box.width / innerWidth, box.height / innerHeight),
                 rendering: getComputedStyle(canvas).imageRendering, threads: document.body.dataset.threads,
                 cores: navigator.hardwareConcurrency };
      });
      expect(shot.pictures === '1' && shot.after === '1', `read during picture ${shot.pictures}/${shot.after}`);
      expect(shot.threads === String(Math.min(shot.cores, 8)), `${shot.threads} threads on ${shot.cores} cores`);
      expect(!shot.hidden && shot.textHidden, 'the canvas is shown instead of the text panel');
      expect(Math.abs(shot.aspect - 4 / 3) < 0.01 && shot.fills > 0.99,
             `the canvas fills the window at 4:3 (aspect ${shot.aspect}, fill ${shot.fills})`);
      expect(shot.rendering === 'pixelated', `image-rendering ${shot.rendering}`);
      const { differing, first, timeText } = againstNative(expected, shot.pixels);
      console.log(`  ${differing} pixels differ on lines ${firstLine}..${lastLine}`);
      expect(differing === 0, `pixels differ: ${first.join('; ')}`);
      expect(timeText > 20, 'the render time is printed in the corner');
      await page.keyboard.press('KeyQ');
      await waitForState(page, 'ended', 10000);
      expect(await page.evaluate(() => document.getElementById('screen') === null), 'the canvas is gone');
      const text = await panelText(page);
      expect(text === banner.join('\n') + '\n', `the text panel shows the banner: ${JSON.stringify(text)}`);
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('served without the isolation headers: through its service worker on several threads, ' +
                'or with ?threads=1 on one, the first picture of ?seed=3 is the native one', async () => {
      for (const [query, several] of [['seed=3', true], ['seed=3&threads=1', false]]) {
        const errors = [];
        const page = await open(browser, `${base}/plain/index.html?${query}`, errors);
        await waitForState(page, 'picture');
        const shot = await page.evaluate(() => ({
          pixels: Array.from(document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data),
          isolated: window.crossOriginIsolated, threads: document.body.dataset.threads,
          cores: navigator.hardwareConcurrency, address: location.href,
        }));
        // A machine of one core has no use for the isolation.
        const isolated = several && shot.cores > 1, threads = several ? String(Math.min(shot.cores, 8)) : '1';
        expect(shot.isolated === isolated && shot.threads === threads,
               `?${query}: isolated ${shot.isolated}, ${shot.threads} threads on ${shot.cores} cores`);
        expect(shot.address.endsWith(`/plain/index.html?${query}`), `?${query}: the address is now ${shot.address}`);
        const { differing, first } = againstNative(expected, shot.pixels);
        console.log(`  ?${query}: ${shot.threads} threads, ${differing} pixels differ on lines ${firstLine}..${lastLine}`);
        expect(differing === 0, `?${query}: pixels differ: ${first.join('; ')}`);
        expect(errors.length === 0, errors.join('\n'));
        await page.close();
      }
    });

    await check('the service worker leaves the address when the site is gone from it: ' +
                'another site served there is not isolated', async () => {
      const context = await browser.newContext();
      try {
        const errors = [];
        const page = await context.newPage();
        page.on('pageerror', (error) => errors.push(String(error)));
        await page.goto(`${base}/plain/index.html?seed=3`);
        await waitForState(page, 'picture');
        const cores = await page.evaluate(() => navigator.hardwareConcurrency);
        const before = await page.evaluate(() => window.crossOriginIsolated);
        expect(before === (cores > 1), `the page: isolated ${before} on ${cores} cores`);
        await page.close();
        server.plainGone = true;
        const other = await context.newPage();
        await other.goto(`${base}/plain/index.html`);
        const seen = await other.evaluate(async () => ({
          title: document.title, isolated: window.crossOriginIsolated,
          workers: (await navigator.serviceWorker.getRegistrations()).length,
        }));
        expect(seen.title === 'Another site' && !seen.isolated && seen.workers === 0,
               `the other site: ${JSON.stringify(seen)}`);
        expect(errors.length === 0, errors.join('\n'));
      } finally {
        server.plainGone = false;
        await context.close();
      }
    });

    await check('?pace=486dx2-66 grows the picture over its period time, into the native one', async () => {
      const errors = [];
      const native = nativeFrames(binary, site, 1, 1)[0];
      const page = await open(browser, `${base}/index.html?seed=1&pace=486dx2-66`, errors);
      await waitForState(page, 'rendering');
      const started = Date.now();
      // Lines of the picture already as the native one, and lines still black.
      const lines = async () => {
        const data = await page.evaluate(
          () => Array.from(document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data));
        let drawn = 0, black = 0;
        for (let y = firstLine; y <= lastLine; ++y) {
          let same = true, dark = true, nativeDark = true;
          for (let x = 0; x < width; ++x) {
            const i = y * width + x, c = native.pixels[i];
            const rgb = [data[4 * i], data[4 * i + 1], data[4 * i + 2]];
            same &&= rgb.every((v, k) => v === native.palette[3 * c + k]);
            dark &&= rgb.every((v) => v === 0);
            nativeDark &&= c === 0;
          }
          drawn += same && !nativeDark;
          black += dark && !nativeDark;
        }
        return { drawn, black };
      };
      await page.waitForTimeout(1200);
      const half = await lines();
      console.log(`  1.2 s in: ${half.drawn} lines drawn, ${half.black} still black`);
      expect(half.drawn > 0 && half.black > 0, `mid-picture: ${JSON.stringify(half)}`);
      await waitForState(page, 'picture');
      const took = (Date.now() - started) / 1000;
      const done = await lines();
      expect(done.black === 0 && done.drawn > 100, `the finished picture: ${JSON.stringify(done)}`);
      expect(took > 2.5, `the picture took ${took} s, not the period's seconds`);
      const printed = await page.evaluate(() => document.body.dataset.pictures);
      expect(printed === '1', `pictures ${printed}`);
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('a page opened without a seed keeps it in its address, which replays the same pictures', async () => {
      const errors = [];
      const picture = (page) => page.evaluate(() => ({
        address: location.href, title: document.title, entries: history.length,
        pixels: Array.from(document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 200).data),
      }));
      const first = await open(browser, `${base}/index.html`, errors);
      await waitForState(first, 'picture');
      const seeded = await picture(first);
      await first.close();
      const seed = new URL(seeded.address).searchParams.get('seed');
      expect(seed !== null && Number.isFinite(Number(seed)), `the address holds the seed: ${seeded.address}`);
      expect(seeded.title === `Orbeline \u2014 seed ${seed}`, `title ${JSON.stringify(seeded.title)}`);
      const again = await open(browser, seeded.address, errors);
      await waitForState(again, 'picture');
      const replayed = await picture(again);
      await again.close();
      expect(replayed.address === seeded.address, `the address stays ${replayed.address}`);
      expect(seeded.entries === replayed.entries,
             `the seed is written into the history entry, not a new one (${seeded.entries} vs ${replayed.entries})`);
      let differing = 0;
      for (let i = 4 * firstLine * width; i < 4 * (lastLine + 1) * width; ++i) {
        differing += seeded.pixels[i] !== replayed.pixels[i];
      }
      console.log(`  ${seeded.address}: ${differing} values differ on lines ${firstLine}..${lastLine}`);
      expect(differing === 0, 'the address replays the first picture');
      expect(errors.length === 0, errors.join('\n'));
    });

    await check('?pause=0: pictures back to back; one drawn in one animation frame prints its own render time', async () => {
      const errors = [];
      const page = await open(browser, `${base}/index.html?seed=1&pause=0`, errors);
      await page.waitForFunction(() => (window.orbelineTimes || []).length >= 30, null, { timeout: 60000 });
      const { times, daySeconds } = await page.evaluate(() => {
        const now = new Date();
        return { times: window.orbelineTimes.slice(0, 30),
                 daySeconds: now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds() };
      });
      // The demo's clock counts hundredths of a second, read as a float of
      // seconds since midnight: a tick of it, and twice that float's step now.
      const tolerance = 0.01 + 2 * 2 ** (Math.floor(Math.log2(Math.max(daySeconds, 1))) - 23);
      // [printed, in-page render time, animation frames], seconds.
      const own = times.filter(([, , frames]) => frames === 1);
      console.log(`  ${own.length} of ${times.length} pictures drawn in one animation frame`);
      expect(own.length > 0, 'no picture was drawn in one animation frame');
      // The printed time covers the picture's work, and the waits for the
      // frames after the first where it took more than one.
      for (const [printed, render, frames] of times) {
        expect(printed > render - tolerance, `printed ${printed} for ${render} s of work`);
        if (frames === 1) expect(printed < render + tolerance, `printed ${printed}, rendered in ${render}`);
      }
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('a click on the page ends the demo as a key does', async () => {
      const errors = [];
      const page = await open(browser, `${base}/index.html`, errors);
      await page.waitForFunction(() => ['rendering', 'picture'].includes(document.body.dataset.state));
      await page.mouse.click(500, 300);
      await waitForState(page, 'ended', 10000);
      expect(await page.evaluate(() => document.getElementById('screen') === null), 'the canvas is gone');
      expect((await panelText(page)).startsWith(banner[0]), 'the banner stays');
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('a missing texture map: the desktop report, then a key ends it', async () => {
      const errors = [];
      const page = await open(browser, `${base}/missing/index.html?seed=3`, errors);
      await waitForState(page, 'waiting');
      const lines = (await panelText(page)).split('\n');
      expect(lines.slice(0, 3).join('\n') === banner.slice(0, 3).join('\n'), `banner: ${lines}`);
      expect(lines.includes('File not found (opening jupiter2.pcx)') &&
             lines.includes('Hit any key to return to system'), `report: ${JSON.stringify(lines)}`);
      expect(await page.evaluate(() => document.getElementById('screen').hidden), 'no graphics');
      await page.keyboard.press('Space');
      await waitForState(page, 'ended', 10000);
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('a rejected texture map: the desktop program\'s one line', async () => {
      const errors = [];
      const page = await open(browser, `${base}/rejected/index.html`, errors);
      await waitForState(page, 'ended');
      const lines = (await panelText(page)).trimEnd().split('\n');
      const line = desktopRejection();
      expect(line.startsWith('orbeline: earth2.pcx: '), `desktop: ${line}`);
      expect(lines[lines.length - 1] === line, `panel ${JSON.stringify(lines)} vs desktop ${line}`);
      expect(await page.evaluate(() => document.getElementById('screen') === null), 'no canvas');
      expect(errors.length === 0, errors.join('\n'));
      await page.close();
    });

    await check('a seed that is no number, a pace that is none, and the page opened as a file, get one line each', async () => {
      const cases = [
        [`${base}/index.html?seed=abc`, 'orbeline: ?seed=abc is not a number (for example ?seed=3)'],
        [`${base}/index.html?seed=`, 'orbeline: ?seed= is not a number (for example ?seed=3)'],
        [`${base}/index.html?pace=486`,
         'orbeline: ?pace=486 is not a pace (one of native, 386dx-33, 486dx-33, 486dx2-66, pentium-100)'],
        [`${base}/index.html?threads=0`, 'orbeline: ?threads=0 is not a count of threads (for example ?threads=1)'],
        [`${base}/index.html?threads=0x4`, 'orbeline: ?threads=0x4 is not a count of threads (for example ?threads=1)'],
        ['file://' + path.resolve(site, 'index.html'), 'orbeline: this page must be served, not opened as a file ' +
         '(in its folder: python3 -m http.server 8000, then open http://localhost:8000/)'],
      ];
      for (const [url, line] of cases) {
        const errors = [];
        const page = await open(browser, url, errors);
        await waitForState(page, 'ended', 10000);
        const shown = await panelText(page);
        expect(shown === line + '\n', `${url}: ${JSON.stringify(shown)}`);
        expect(await page.evaluate(() => document.getElementById('screen') === null), `${url}: no canvas`);
        expect(errors.length === 0, errors.join('\n'));
        await page.close();
      }
    });
  } finally {
    await browser.close();
    server.close();
  }
  const passed = results.filter(Boolean).length;
  console.log(`${passed} passed, ${results.length - passed} failed`);
  process.exit(passed === results.length ? 0 : 1);
}

main().catch((error) => {
  console.error(`page_test: ${error.stack || error}`);
  process.exit(1);
});
