// The toolkit's conformance suite on the web backend, in headless Chromium:
//
//   node conformance.mjs SUITE_DIR PAGE_DIR
//
// SUITE_DIR holds toolkit_conformance.js and .wasm with conformance.html and
// conformance-page.js (a build of tests/toolkit with Emscripten); PAGE_DIR
// the built page, whose style sheet and fonts the suite's forms use. The
// page's driver asks here, through window.rivureInput, for the browser's own
// mouse clicks, key presses, typing and the pixels of a rectangle. Exits
// with the suite's status.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";
import { serve } from "./serve.mjs";

const [suiteDir, pageDir] = process.argv.slice(2);
if (!pageDir) {
  console.error("usage: node conformance.mjs SUITE_DIR PAGE_DIR");
  process.exit(2);
}

// What the page cannot be asked, and why.
const LEFT_OUT = {
  "Conformance.AFormShownAgainWhileMinimisedIsRestored": "the page's windows have no minimise box",
  "Conformance.TheOpenDialogTakesATypedNameAsTypedAndACancelLeavesTheNameAsItWas":
    "the page's open dialog takes a file the user picks; a name cannot be typed into it",
};
for (const [name, reason] of Object.entries(LEFT_OUT)) console.log(`skipped - ${name}: ${reason}`);

const site = fs.mkdtempSync(path.join(os.tmpdir(), "rivure-conformance-"));
for (const file of ["toolkit_conformance.js", "toolkit_conformance.wasm", "conformance.html", "conformance-page.js"])
  fs.copyFileSync(path.join(suiteDir, file), path.join(site, file));
fs.copyFileSync(path.join(pageDir, "page.css"), path.join(site, "page.css"));
fs.cpSync(path.join(pageDir, "fonts"), path.join(site, "fonts"), { recursive: true });
const server = await serve(site);

const onPath = (name) => (process.env.PATH || "").split(":")
  .map((dir) => path.join(dir, name)).find((file) => fs.existsSync(file)) || name;
const root = typeof process.getuid === "function" && process.getuid() === 0;
const browser = await puppeteer.launch({
  browser: "chrome",
  executablePath: process.env.CHROMIUM || onPath("chromium"),
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--font-render-hinting=none", ...(root ? ["--no-sandbox"] : [])],
});
const page = await browser.newPage();
await page.setViewport({ width: 1024, height: 768 });

// A PNG of the screenshot as 0xRRGGBB pixels, row by row (8-bit RGB or
// RGBA, not interlaced, as Chromium writes them).
function pixelsOf(png) {
  let at = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (at < png.length) {
    const length = png.readUInt32BE(at);
    const type = png.toString("latin1", at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") data.push(body);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c;
      const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predictor = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + x] = (line[x] + predictor) & 0xff;
    }
  }
  const pixels = [];
  for (let i = 0; i < width * height; ++i)
    pixels.push((rows[i * channels] << 16) | (rows[i * channels + 1] << 8) | rows[i * channels + 2]);
  return pixels;
}

const KEYS = { Space: "Space" };
await page.exposeFunction("rivureInput", async (action) => {
  switch (action.type) {
    case "click":
      await page.mouse.click(action.x, action.y);
      return "";
    case "press": {
      const key = KEYS[action.key] || action.key;
      if (action.shift) await page.keyboard.down("Shift");
      await page.keyboard.down(key);
      for (let i = 0; i < action.repeats; ++i) await page.keyboard.down(key);
      await page.keyboard.up(key);
      if (action.shift) await page.keyboard.up("Shift");
      return "";
    }
    case "type":
      await page.keyboard.type(action.text);
      await page.keyboard.press("Enter");
      return "";
    case "grab": {
      if (action.width <= 0 || action.height <= 0) return [];
      const png = await page.screenshot({ clip: { x: action.x, y: action.y, width: action.width, height: action.height } });
      return pixelsOf(Buffer.from(png));
    }
  }
  return "";
});
let finish;
const finished = new Promise((resolve) => { finish = resolve; });
await page.exposeFunction("rivureExit", (status) => finish(status));
// The suite's own verdict, from its output: a program that slept returns
// from main to no caller that would pass its status on.
let failed = false, passed = false;
page.on("console", (message) => {
  const text = message.text();
  if (text.startsWith("[  FAILED  ]")) failed = true;
  if (text.startsWith("[  PASSED  ]")) passed = true;
  console.log(text);
});
page.on("pageerror", (error) => { console.log(`page error: ${error.message}`); finish(1); });

const args = `--gtest_filter=-${Object.keys(LEFT_OUT).join(":")}`;
await page.goto(`${server.url}conformance.html?args=${encodeURIComponent(args)}`);
const status = await Promise.race([finished, new Promise((resolve) => setTimeout(() => resolve("timeout"), 240000))]);
await browser.close();
await server.close();
fs.rmSync(site, { recursive: true, force: true });
const ok = status === 0 && passed && !failed;
console.log(ok ? "toolkit conformance (web): passed" : `toolkit conformance (web): ${status === "timeout" ? "timed out" : "failed"}`);
process.exit(ok ? 0 : 1);
