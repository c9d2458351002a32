// The WebAssembly build against the native program: the same seed and
// texture maps must give the same pictures, pixel for pixel on lines
// 20..179, over many cycles (the soft extended arithmetic of the web build
// against the x87 unit), after the page's warm-up on a copy of the run;
// with THREADS above 1, the program that renders the rows on that many
// threads. Also prints the web build's time per picture.
//   node frames_test.js SITE NATIVE_PROGRAM [FRAMES] [SEED] [THREADS]
'use strict';

const fs = require('fs');
const path = require('path');
const { nativeFrames, compareIndices, width, height } = require('./support.js');

const [site, binary, framesText = '20', seedText = '3', threadsText = '1'] = process.argv.slice(2);
if (!site || !binary) {
  console.error('usage: node frames_test.js SITE NATIVE_PROGRAM [FRAMES] [SEED] [THREADS]');
  process.exit(2);
}
const frames = Number(framesText), seed = Number(seedText), threads = Number(threadsText);

async function main() {
  const program = path.resolve(site, threads > 1 ? 'orbeline-threads.js' : 'orbeline.js');
  if (!fs.existsSync(program)) throw new Error(`${program} is missing: build the web site first`);
  const createOrbeline = require(program);
  const web = await createOrbeline({ rowThreads: threads, print: () => {},
                                     printErr: (line) => console.error(line) });
  const numbers = JSON.parse(web.UTF8ToString(web._orbeline_numbers()));
  const state = numbers.states;
  if (numbers.frameWidth !== width || numbers.frameHeight !== height) {
    throw new Error(`the web frame is ${numbers.frameWidth} x ${numbers.frameHeight}`);
  }
  for (const name of ['jupiter2.pcx', 'earth2.pcx']) {
    web.FS.writeFile(name, fs.readFileSync(path.join(site, name)));
  }
  if (web._orbeline_start(seed, 1, 0, threads) === state.waiting) {
    throw new Error(`start-up failed:\n${web.UTF8ToString(web._orbeline_text())}`);
  }
  // The page's warm-up renders the first scenes on a copy: the run's own
  // pictures must come out as they would without it.
  const warmed = web._orbeline_warm_up(50);
  if (warmed < 1) throw new Error(`the warm-up rendered ${warmed} pictures`);
  const expected = nativeFrames(binary, site, seed, frames);
  let differing = 0, failed = 0;
  const times = [];
  for (let n = 1; n <= frames; ++n) {
    const start = process.hrtime.bigint();
    let result;
    do result = web._orbeline_step(160); while (result === state.rendering || result === state.next);
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (result !== state.picture) throw new Error(`picture ${n}: state ${result}`);
    const pointer = web._orbeline_frame();
    const frame = web.HEAPU8.subarray(pointer, pointer + width * height);
    const { count, first } = compareIndices(expected[n - 1].pixels, frame);
    differing += count;
    if (count) {
      ++failed;
      console.log(`picture ${n}: ${count} pixels differ, first ${first.join(', ')}`);
    }
  }
  times.sort((a, b) => a - b);
  const median = times[times.length >> 1], mean = times.reduce((a, b) => a + b, 0) / times.length;
  console.log(`seed ${seed}, ${threads} threads: ${frames} pictures, ${differing} pixels differ on lines 20..179; ` +
              `web time per picture: median ${median.toFixed(1)} ms, mean ${mean.toFixed(1)} ms, ` +
              `max ${times[times.length - 1].toFixed(1)} ms`);
  console.log(`${frames - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

main().catch((error) => {
  console.error(`frames_test: ${error.stack || error}`);
  process.exit(1);
});
