// The page's picture times in headless Chromium: for each seed, COUNT
// pictures back to back (?pause=0), each picture's render time as the page
// measures it (the time of its steps) against the time it printed, and the
// animation frames it was drawn over. Prints the median and slowest render
// time, and how many pictures printed within 0.01 s of their render time
// (the goals: the slowest within a 60 Hz display frame, 16.7 ms; at least 9
// in 10 printed within 0.01 s).
//   NODE_PATH=build/web-test/node_modules node bench/web_times.js [--threads N] SITE [COUNT [SEED ...]]
// SITE is a built site (make web: build-web/site); playwright-core comes
// from the browser test's packages (tests/web/npm_install.sh). The site is
// served cross-origin isolated, so the page renders on several threads;
// --threads N passes ?threads=N (1: the one-thread program).
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
const threads = args[0] === '--threads' ? (args.shift(), args.shift()) : null;
const [site, countText = '200', ...seedTexts] = args;
if (!site || (threads !== null && !/^[1-9][0-9]*$/.test(threads))) {
  console.error('usage: node bench/web_times.js [--threads N] SITE [COUNT [SEED ...]]');
  process.exit(2);
}
const count = Number(countText), seeds = seedTexts.length ? seedTexts : ['1', '3', '12345'];

function serve() {
  const server = http.createServer((request, response) => {
    const name = path.basename(new URL(request.url, 'http://127.0.0.1').pathname) || 'index.html';
    const file = path.join(site, name);
    if (!fs.existsSync(file)) return response.writeHead(404).end();
    const type = name.endsWith('.html') ? 'text/html' : name.endsWith('.js') ? 'text/javascript' : 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type, 'Cross-Origin-Opener-Policy': 'same-origin',
                              'Cross-Origin-Embedder-Policy': 'require-corp' }).end(fs.readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The time as the corner prints it: hundredths, halves up.
const printedText = (seconds) => Math.round(seconds * 100 + 1e-6) / 100;

async function main() {
  const server = await serve();
  const browser = await chromium.launch({
    executablePath: process.env.ORBELINE_CHROMIUM || '/usr/bin/chromium', headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    for (const seed of seeds) {
      const page = await browser.newPage({ viewport: { width: 960, height: 600 } });
      const query = `seed=${seed}&pause=0` + (threads ? `&threads=${threads}` : '');
      await page.goto(`http://127.0.0.1:${server.address().port}/index.html?${query}`);
      await page.waitForFunction((n) => (window.orbelineTimes || []).length >= n, count,
                                 { timeout: 600000, polling: 200 });
      const times = (await page.evaluate(() => window.orbelineTimes)).slice(0, count);
      const used = await page.evaluate(() => document.body.dataset.threads);
      await page.close();
      const render = times.map(([, r]) => r * 1000).sort((a, b) => a - b);
      const close = times.filter(([printed, r]) => Math.abs(printedText(printed) - r) <= 0.01 + 1e-9).length;
      const one = times.filter(([, , frames]) => frames === 1).length;
      const dearest = times.map(([, r], i) => [r * 1000, i + 1]).sort((a, b) => b[0] - a[0]).slice(0, 3)
        .map(([r, n]) => `#${n} ${r.toFixed(1)} ms`).join(', ');
      console.log(`seed ${seed}: ${count} pictures on ${used} thread${used === '1' ? '' : 's'}, render median ${render[count >> 1].toFixed(1)} ms, ` +
                  `slowest ${render[count - 1].toFixed(1)} ms; printed within 0.01 s of the render time: ` +
                  `${close} of ${count}; drawn in one animation frame: ${one}; dearest ${dearest}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((error) => {
  console.error(`web_times: ${error.stack || error}`);
  process.exit(1);
});
