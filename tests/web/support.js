// Shared by the web tests: the native program's pictures (its PNG files
// decoded to colour indices and the palette) and the comparison of lines
// 20..179, the picture; the lines above hold the render time.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');

const width = 320, height = 200, firstLine = 20, lastLine = 179;

// An 8-bit palette PNG as written by the native program: indices and colours.
function readPng(file) {
  const data = fs.readFileSync(file);
  const chunks = [];
  let palette = null, pngWidth = 0, pngHeight = 0;
  for (let pos = 8; pos < data.length;) {
    const length = data.readUInt32BE(pos), type = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      pngWidth = body.readUInt32BE(0), pngHeight = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 3) throw new Error(`${file}: not an 8-bit palette PNG`);
    } else if (type === 'PLTE') {
      palette = body;
    } else if (type === 'IDAT') {
      chunks.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(chunks));
  const pixels = new Uint8Array(pngWidth * pngHeight);
  for (let y = 0; y < pngHeight; ++y) {
    const filter = raw[y * (pngWidth + 1)], line = raw.subarray(y * (pngWidth + 1) + 1, (y + 1) * (pngWidth + 1));
    for (let x = 0; x < pngWidth; ++x) {
      const a = x ? pixels[y * pngWidth + x - 1] : 0, b = y ? pixels[(y - 1) * pngWidth + x] : 0;
      const c = x && y ? pixels[(y - 1) * pngWidth + x - 1] : 0;
      let predictor = 0;
      if (filter === 1) predictor = a;
      else if (filter === 2) predictor = b;
      else if (filter === 3) predictor = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predictor = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * pngWidth + x] = (line[x] + predictor) & 255;
    }
  }
  return { width: pngWidth, height: pngHeight, pixels, palette };
}

// The native program's first `frames` pictures for seed, rendered with the
// texture maps of folder `maps`.
function nativeFrames(binary, maps, seed, frames) {
  const out = fs.mkdtempSync(path.join(os.tmpdir(), 'orbeline-native-'));
  try {
    execFileSync(binary, ['--frames', String(frames), '--seed', String(seed), '--output', out],
                 { cwd: maps, stdio: ['ignore', 'ignore', 'inherit'] });
    const result = [];
    for (let n = 1; n <= frames; ++n) {
      result.push(readPng(path.join(out, `frame-${String(n).padStart(4, '0')}.png`)));
    }
    return result;
  } finally {
    fs.rmSync(out, { recursive: true, force: true });
  }
}

// Lines 20..179 of two frames of indices: the count of pixels that differ
// and the first few of them.
function compareIndices(expected, actual) {
  let count = 0;
  const first = [];
  for (let y = firstLine; y <= lastLine; ++y) {
    for (let x = 0; x < width; ++x) {
      const i = y * width + x;
      if (expected[i] !== actual[i]) {
        if (first.length < 5) first.push(`(${x}, ${y}): ${expected[i]} vs ${actual[i]}`);
        ++count;
      }
    }
  }
  return { count, first };
}

module.exports = { width, height, firstLine, lastLine, readPng, nativeFrames, compareIndices };
