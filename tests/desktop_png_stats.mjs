// Reads a PNG (8-bit RGB or RGBA, non-interlaced, as GdkPixbuf writes) and prints what the desktop
// smoke test judges the window picture by: size, distinct colours and the share of amber and of
// page-body pixels.
import { readFileSync } from "node:fs";
import { inflateSync } from "node:zlib";

const buf = readFileSync(process.argv[2]);
if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error("not a PNG");
let pos = 8, width = 0, height = 0, colorType = 0, bitDepth = 0, interlace = 0;
const idat = [];
while (pos < buf.length) {
  const len = buf.readUInt32BE(pos);
  const type = buf.toString("ascii", pos + 4, pos + 8);
  const data = buf.subarray(pos + 8, pos + 8 + len);
  if (type === "IHDR") {
    width = data.readUInt32BE(0);
    height = data.readUInt32BE(4);
    bitDepth = data[8];
    colorType = data[9];
    interlace = data[12];
  } else if (type === "IDAT") idat.push(data);
  pos += 12 + len;
}
if (bitDepth !== 8 || (colorType !== 2 && colorType !== 6) || interlace !== 0) throw new Error("unsupported PNG layout");
const bpp = colorType === 6 ? 4 : 3;
const raw = inflateSync(Buffer.concat(idat));
const stride = width * bpp;
const px = Buffer.alloc(stride * height);
for (let y = 0; y < height; y++) {
  const f = raw[y * (stride + 1)];
  const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
  for (let x = 0; x < stride; x++) {
    const a = x >= bpp ? px[y * stride + x - bpp] : 0;
    const b = y > 0 ? px[(y - 1) * stride + x] : 0;
    const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
    let v = line[x];
    if (f === 1) v += a;
    else if (f === 2) v += b;
    else if (f === 3) v += (a + b) >> 1;
    else if (f === 4) {
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    px[y * stride + x] = v & 0xff;
  }
}
const colours = new Set();
let amber = 0, dark = 0;
for (let i = 0; i < px.length; i += bpp) {
  const r = px[i], g = px[i + 1], b = px[i + 2];
  colours.add((r << 16) | (g << 8) | b);
  if (r > 200 && g > 120 && g < 210 && b < 90) amber++;
  if (r < 40 && g < 40 && b < 50) dark++;
}
const n = width * height;
console.log(JSON.stringify({ width, height, colours: colours.size, amberShare: amber / n, darkShare: dark / n }));
