// Plays the web build (build-web/) in headless Chromium, as a player on a phone would: the page
// must load without an error, draw, take a drag on the slingshot, keep a save across a reload,
// and keep up with the browser's frames while the autoplayer plays.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const pageDir = path.resolve(process.env.LILYHOP_WEB_DIR || path.join(__dirname, '..', '..', 'build-web'));
const chromium = process.env.LILYHOP_CHROMIUM || '/usr/bin/chromium';
// A phone held upright; one CSS pixel per device pixel keeps software rendering affordable.
// Taller than the game's 9:16, as phones are: the play area is letterboxed above and below.
const viewport = { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const measured = {};

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

// What a test writes (its measures, its screenshots) goes beside the page's folder, never into it.
const outDir = path.resolve(process.env.LILYHOP_WEB_OUT || path.join(pageDir, '..', 'build-web-test'));
// Bytes sent by the server, by request path, for the transfer the page costs.
const sent = new Map();
// The server as a test wants it: down (every connection dropped), or serving other bytes for a
// path (a new build).
const serving = { down: false, overrides: new Map() };

// Serves the page's folder on the loopback interface, nothing outside it, as a static server
// with precompressed files does: the .br (or .gz) copy when the browser takes that encoding.
function serve(dir) {
  const server = http.createServer((req, res) => {
    if (serving.down) {
      req.socket.destroy();
      return;
    }
    const name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (serving.overrides.has(name)) {
      res.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream', 'Cache-Control': 'no-cache' });
      res.end(serving.overrides.get(name));
      return;
    }
    const file = path.join(dir, path.normalize(name));
    if (req.method !== 'GET' || !file.startsWith(dir + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', Vary: 'Accept-Encoding' };
    let body = file;
    for (const [encoding, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(encoding) && fs.existsSync(file + ext)) {
        body = file + ext;
        headers['Content-Encoding'] = encoding;
        break;
      }
    }
    // As a static server would: the browser asks again each time, and what it has is kept.
    const stat = fs.statSync(body);
    headers['Cache-Control'] = 'no-cache';
    headers.ETag = `"${stat.size}-${stat.mtimeMs}"`;
    if (req.headers['if-none-match'] === headers.ETag) {
      res.writeHead(304, headers).end();
      return;
    }
    headers['Content-Length'] = stat.size;
    sent.set(name, stat.size);
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let server;
let browser;
let profile;
let base;

before(async () => {
  for (const f of ['lilyhop.html', 'lilyhop.js', 'lilyhop.wasm', 'lilyhop.data'])
    assert.ok(fs.existsSync(path.join(pageDir, f)), `${path.join(pageDir, f)} is missing: build the page first (scripts/web.sh)`);
  fs.mkdirSync(outDir, { recursive: true });
  server = await serve(pageDir);
  base = `http://127.0.0.1:${server.address().port}`;
  // A profile of its own: the browser's storage starts empty and stays for the reloads.
  profile = fs.mkdtempSync(path.join(os.tmpdir(), 'lilyhop-web-profile-'));
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
  if (Object.keys(measured).length) {
    console.log('web page measured: ' + JSON.stringify(measured));
    fs.writeFileSync(path.join(outDir, 'web-test.json'), JSON.stringify(measured, null, 2) + '\n');
  }
});

// The month service as the tests play it: every request the page sends to an address of
// another host whose path is /month gets this answer (a month without a pop-up by default).
const june = { status: 200, body: '6' };

// Opens the page and waits for the game's first frame. `problems` collects every console error,
// uncaught exception and failed request of the page's life; `log` every line of the game's debug
// log; `month` answers the month requests (a function of the request, or a fixed answer).
async function open(query, { month = june, context = browser, view = viewport, prepare } = {}) {
  const problems = [];
  const log = [];
  const page = await context.newPage();
  await page.setViewport(view);
  // What the page's own world must have before the game starts (stand-ins for the browser's).
  if (prepare) await page.evaluateOnNewDocument(prepare);
  // A load says nothing louder than the game's own log: no error, no warning.
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warn') problems.push(`console ${m.type()}: ${m.text()}`);
    else log.push(m.text());
  });
  page.on('pageerror', (e) => problems.push('exception: ' + e.message));
  page.on('requestfailed', (r) => problems.push('request failed: ' + r.url()));
  // Nothing leaves the machine: the page's own files come from the test's server, the month
  // from the test itself, and anything else is refused (and shows as a failed request).
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const url = new URL(r.url());
    if (url.origin === base) return r.continue();
    if (url.pathname === '/month') {
      const answer = typeof month === 'function' ? month(url) : month;
      return r.respond({
        status: answer.status,
        headers: { 'Access-Control-Allow-Origin': '*', ...(answer.headers || {}) },
        contentType: 'text/plain',
        body: answer.body || '',
      });
    }
    return r.abort();
  });
  // The moment of the first frame, on the page's own clock (from the start of navigation).
  await page.evaluateOnNewDocument(() => {
    const look = () => {
      const m = window.Module;
      if (m && m.lilyhop && m.lilyhop.frames && Number(m.lilyhop.frames()) > 0) {
        window.lilyhopFirstFrameMs = performance.now();
        return;
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.goto(base + '/lilyhop.html' + query, { waitUntil: 'load' });
  await firstFrame(page);
  return { page, problems, log };
}

const firstFrame = (page) =>
  page.waitForFunction(() => window.lilyhopFirstFrameMs !== undefined, { timeout: 60000, polling: 50 });

const report = (page) => page.evaluate(() => JSON.parse(Module.lilyhop.report()));
const frames = (page) => page.evaluate(() => Number(Module.lilyhop.frames()));
const waitFrames = (page, n) =>
  page.waitForFunction((n) => Number(Module.lilyhop.frames()) >= n, { timeout: 30000, polling: 50 }, n);

// How many distinct colours the shown page has, and the share of the commonest; the browser
// decodes its own screenshot.
async function colours(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, c.width, c.height).data;
    const counts = new Map();
    for (let i = 0; i < px.length; i += 4) {
      const key = (px[i] << 16) | (px[i + 1] << 8) | px[i + 2];
      counts.set(key, (counts.get(key) || 0) + 1);
    }
    return { distinct: counts.size, commonest: Math.max(...counts.values()) / (px.length / 4) };
  }, png.toString('base64'));
}

// The ball's place on the page, as the game reports it, and the size of a unit of the world.
async function ballOnPage(page) {
  const ball = await page.evaluate(() => JSON.parse(Module.lilyhop.ball()));
  if (!ball) return null;
  return { ...ball, x: ball.pageX, y: ball.pageY };
}

const screenNow = (page) => page.evaluate(() => JSON.parse(Module.lilyhop.screen()));
const pointerNow = (page) => page.evaluate(() => JSON.parse(Module.lilyhop.pointer()));
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `read` until `ok` holds (or the time is up) and returns the last value read.
async function until(read, ok, ms = 8000) {
  const deadline = Date.now() + ms;
  let value = await read();
  while (!ok(value) && Date.now() < deadline) {
    await sleep(50);
    value = await read();
  }
  return value;
}

// A hand that presses, moves and lets go by touch or by mouse. A touch hand stops every mouse
// event before the page sees it, so only the touch can have done what the game then does.
async function hand(page, kind) {
  if (kind === 'touch') {
    await page.evaluate(() => {
      for (const type of ['mousedown', 'mouseup', 'mousemove', 'click'])
        window.addEventListener(type, (e) => e.stopImmediatePropagation(), { capture: true });
    });
  }
  const t = page.touchscreen;
  const m = page.mouse;
  const press = (x, y) => (kind === 'touch' ? t.touchStart(x, y) : m.move(x, y).then(() => m.down()));
  const move = (x, y) => (kind === 'touch' ? t.touchMove(x, y) : m.move(x, y));
  const lift = () => (kind === 'touch' ? t.touchEnd() : m.up());
  const frame = async (n = 1) => waitFrames(page, (await frames(page)) + n);
  return {
    press, move, lift, frame,
    // A tap as a finger makes it: down, held for a few frames, up.
    tap: async (x, y) => {
      await press(x, y);
      await frame(3);
      await lift();
      await frame(2);
    },
  };
}

const named = (screen, name) => screen.buttons.find((b) => b.name === name || b.text === name);

// The folder served is the page and nothing else; each text has its compressed copies.
const pageFile = /^((lilyhop\.(html|js|wasm|data)|manifest\.webmanifest|sw\.js)(\.gz|\.br)?|icons\/icon-[a-z0-9-]+\.png)$/;

test('the folder served holds the page alone, each file compressed beside it', () => {
  const names = fs.readdirSync(pageDir, { recursive: true }).filter((n) => fs.statSync(path.join(pageDir, n)).isFile());
  assert.deepEqual(names.filter((n) => !pageFile.test(n)), [], 'files served that are not the page');
  for (const n of names.filter((n) => !/\.(gz|br|png)$/.test(n))) {
    assert.ok(names.includes(n + '.gz'), `${n} has no .gz copy`);
    assert.ok(fs.statSync(path.join(pageDir, n + '.gz')).size < fs.statSync(path.join(pageDir, n)).size, `${n}.gz is no smaller`);
  }
});

test('the page loads and draws its first frame without an error', async () => {
  sent.clear();
  const { page, problems, log } = await open('?seed=1');
  // What the first visit cost on the wire, as the browser took it (brotli or gzip).
  measured.first_visit_transfer_bytes = [...sent.values()].reduce((a, b) => a + b, 0);
  assert.ok(measured.first_visit_transfer_bytes <= 3e6, `the first visit moved ${measured.first_visit_transfer_bytes} bytes`);
  const start = await page.evaluate(() => ({
    firstFrame: window.lilyhopFirstFrameMs,
    runtime: performance.getEntriesByName('lilyhop-runtime-ready')[0].startTime,
  }));
  measured.first_frame_ms = Math.round(start.firstFrame);
  // Of which the game's own start: storage loaded, scene built, sounds and pictures made.
  measured.runtime_to_first_frame_ms = Math.round(start.firstFrame - start.runtime);
  // The second visit finds the sounds and pictures the first one made in the browser's storage.
  await page.waitForFunction(() => Module.lilyhop.storageSettled() === '1', { timeout: 30000, polling: 50 });
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  measured.second_visit_first_frame_ms = Math.round(await page.evaluate(() => window.lilyhopFirstFrameMs));
  measured.second_visit_runtime_to_first_frame_ms = Math.round(await page.evaluate(
    () => window.lilyhopFirstFrameMs - performance.getEntriesByName('lilyhop-runtime-ready')[0].startTime));
  await waitFrames(page, (await frames(page)) + 30);
  const shot = await page.screenshot({ path: path.join(outDir, 'web-test.png') });
  const seen = await colours(page, shot);
  // The pond, the frog, the slingshot and the letterbox, not a blank or one-colour canvas.
  assert.ok(seen.distinct >= 16, `only ${seen.distinct} colours on the page`);
  assert.ok(seen.commonest < 0.9, `one colour covers ${Math.round(seen.commonest * 100)}% of the page`);
  // The canvas fills the page.
  const box = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.clientWidth, h: c.clientHeight, status: document.getElementById('status').textContent };
  });
  assert.deepEqual([box.w, box.h], [viewport.width, viewport.height]);
  // A window turned on its side (or a desktop browser's): the canvas's pixels follow the page,
  // never a stretched copy of the old size.
  const framesBefore = await frames(page);
  await page.setViewport({ ...viewport, width: 900, height: 500 });
  await page.waitForFunction(() => document.getElementById('canvas').width === 900, { timeout: 10000, polling: 50 });
  assert.equal(await page.evaluate(() => document.getElementById('canvas').height), 500);
  assert.ok((await frames(page)) > framesBefore, 'the page was loaded again rather than resized');
  assert.equal(box.status, '', 'the loading line is still shown');
  // The month was asked for through the browser and its answer reached the game.
  assert.ok(log.includes('Got the server time: 6'), 'no month came in: ' + JSON.stringify(log));
  assert.deepEqual(problems, []);
  await page.close();
});

test('a damaged save in the browser\'s storage is kept aside, and the game starts afresh', async () => {
  const { page, problems, log } = await open('?seed=1');
  // Bytes no version of the game wrote, put where the save lives and written to the storage.
  const junk = '\u0001not a save\u00ff'.repeat(40);
  await page.evaluate((junk) => {
    FS.writeFile(Module.lilyhopStorage.dir + '/save.txt', junk);
    return new Promise((resolve, reject) => FS.syncfs(false, (err) => (err ? reject(err) : resolve())));
  }, junk);
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  assert.ok(log.some((l) => l.startsWith('Save file not loaded: ')), 'the damaged save was taken: ' + JSON.stringify(log));
  assert.equal((await report(page)).playtimes, 0);
  // The next save moves the damaged file aside, never over it, and writes a good one.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => Module.lilyhop.storageSettled() === '1', { timeout: 10000, polling: 50 });
  const files = await page.evaluate(() => {
    const dir = Module.lilyhopStorage.dir;
    const read = (name) => FS.readFile(dir + '/' + name, { encoding: 'utf8' });
    return { names: FS.readdir(dir), aside: read('save.txt.damaged'), save: read('save.txt') };
  });
  assert.ok(files.names.includes('save.txt.damaged'), JSON.stringify(files.names));
  assert.equal(files.aside, junk);
  assert.notEqual(files.save, junk);
  // And the good save is what the next visit reads.
  const seen = log.length;
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  await waitFrames(page, 10);
  const later = log.slice(seen);
  assert.ok(!later.some((l) => l.startsWith('Save file')), 'the save written after the damaged one: ' + JSON.stringify(later));
  assert.deepEqual(problems, []);
  await page.close();
});

// What the month request refuses, and the one answer it takes, each in a page of its own: the
// line the game's debug log writes for it.
test('the month request takes only a short https answer', async () => {
  const longReply = 'x'.repeat(257);
  const cases = [
    { name: 'a month', month: june, line: 'Got the server time: 6' },
    { name: 'a reply longer than 256 bytes', month: { status: 200, body: longReply },
      line: ': the reply is longer than 256 bytes' },
    { name: 'a refusal', month: { status: 503, body: '6' }, line: ': status 503' },
    { name: 'a redirect to plain http',
      month: (url) => url.protocol === 'https:'
        ? { status: 302, headers: { Location: 'http://' + url.host + '/month' } }
        : june,
      line: ': refused: redirected to a URL that is not https' },
  ];
  for (const c of cases) {
    const { page, log } = await open('?seed=1', { month: c.month });
    await page.waitForFunction(() => Number(Module.lilyhop.frames()) > 0, { timeout: 10000 });
    const deadline = Date.now() + 10000;
    while (!log.some((l) => l.endsWith(c.line)) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.ok(log.some((l) => l.endsWith(c.line)), `${c.name}: no line ending "${c.line}" in ${JSON.stringify(log)}`);
    if (c.month !== june) assert.ok(!log.includes('Got the server time: 6'), `${c.name}: taken as a month`);
    await page.close();
  }
});

test('a drag on the ball launches the frog, and the run counted survives a reload', async () => {
  const { page, problems } = await open('?seed=1');
  await waitFrames(page, (await frames(page)) + 60);
  const start = await report(page);
  assert.equal(start.jumps, 0);
  const ball = await ballOnPage(page);
  assert.ok(ball, 'the game shows no slingshot');
  // A phone's browser holds a page's sound until the player's first gesture (headless Chromium
  // lets it play at once, so the hold is made here): the touch must bring the game's sound on.
  const sound = () =>
    page.evaluate(() => Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx.state));
  await page.evaluate(() => Promise.all(Object.values(AL.contexts).filter((c) => c && c.audioCtx).map((c) => c.audioCtx.suspend())));
  await waitFrames(page, (await frames(page)) + 30);
  const held = await sound();
  assert.ok(held.length > 0, 'the game has no sound');
  assert.ok(held.every((s) => s === 'suspended'), 'the sound is not held: ' + held);

  // One finger on the ball, pulled down and to the left, let go: the frog flies up and right.
  const t = page.touchscreen;
  await t.touchStart(ball.x, ball.y);
  for (let i = 1; i <= 10; ++i) {
    await t.touchMove(ball.x - (i / 10) * 0.9 * ball.unit, ball.y + (i / 10) * 1.4 * ball.unit);
    await waitFrames(page, (await frames(page)) + 1);
  }
  await t.touchEnd();
  await page.waitForFunction(() => JSON.parse(Module.lilyhop.report()).jumps > 0, { timeout: 10000, polling: 50 });
  await page.waitForFunction(
    () => Object.values(AL.contexts).every((c) => !c || !c.audioCtx || c.audioCtx.state === 'running'),
    { timeout: 10000, polling: 50 });
  const launched = await report(page);
  assert.equal(launched.playtimes, start.playtimes + 1, 'the first grip counts the run');
  // The frog lands further on, and the landing scores.
  await page.waitForFunction(() => JSON.parse(Module.lilyhop.report()).score > 0, { timeout: 10000, polling: 50 });

  // A player switching away: the game saves, and the save reaches the browser's storage.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await page.waitForFunction(() => Module.lilyhop.storageSettled() === '1', { timeout: 10000, polling: 50 });

  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  const again = await report(page);
  assert.equal(again.playtimes, launched.playtimes, 'the run counted before the reload is still counted');
  assert.equal(again.jumps, 0, 'a new page is a new session');
  assert.deepEqual(problems, []);
  await page.close();
});

test('the autoplayer plays at the browser\'s frame rate', async () => {
  const { page, problems } = await open('?autoplay=1&seed=2');
  await waitFrames(page, (await frames(page)) + 60);
  const before = { game: await frames(page), report: await report(page) };
  // The browser's own count of animation frames over five seconds (LILYHOP_AUTOPLAY_SECONDS for
  // a longer measure).
  const browserFrames = await page.evaluate(
    (ms) =>
      new Promise((resolve) => {
        let n = 0;
        let first;
        let last;
        const gaps = [];
        const tick = (now) => {
          if (first === undefined) first = now;
          else {
            ++n;
            gaps.push(now - last);
          }
          last = now;
          if (now - first < ms) requestAnimationFrame(tick);
          else {
            gaps.sort((a, b) => a - b);
            resolve({ n, ms: now - first, gapP99: gaps[Math.floor(0.99 * (gaps.length - 1))] });
          }
        };
        requestAnimationFrame(tick);
      }),
    1000 * Number(process.env.LILYHOP_AUTOPLAY_SECONDS || 5),
  );
  const afterGame = await frames(page);
  const afterReport = await report(page);
  const rate = (1000 * browserFrames.n) / browserFrames.ms;
  measured.autoplay_seconds = Math.round(browserFrames.ms / 100) / 10;
  measured.autoplay_raf_fps = Math.round(rate * 10) / 10;
  measured.autoplay_raf_gap_ms_p99 = Math.round(browserFrames.gapP99 * 10) / 10;
  measured.autoplay_game_fps = Math.round(((afterGame - before.game) * 10000) / browserFrames.ms) / 10;
  measured.autoplay_frame_ms_p50 = afterReport.frame_ms_p50;
  measured.autoplay_frame_ms_p99 = afterReport.frame_ms_p99;
  // The page's memory is the wasm heap in use: something, and no more than the heap there is.
  const heapMb = await page.evaluate(() => HEAP8.length / (1024 * 1024));
  measured.autoplay_memory_mb = afterReport.memory_mb;
  measured.wasm_heap_mb = heapMb;
  assert.ok(afterReport.memory_mb > 1 && afterReport.memory_mb <= heapMb,
            `memory_mb ${afterReport.memory_mb} with a heap of ${heapMb} MB`);
  // The game runs one frame for each of the browser's, never blocking one.
  assert.ok(afterGame - before.game >= 0.9 * browserFrames.n,
            `${afterGame - before.game} game frames in ${browserFrames.n} browser frames`);
  // The autoplayer keeps pulling the slingshot (however slow the machine's frames are).
  await page.waitForFunction((jumps) => JSON.parse(Module.lilyhop.report()).jumps > jumps,
                             { timeout: 60000, polling: 100 }, afterReport.jumps);
  await page.screenshot({ path: path.join(outDir, 'web-test-autoplay.png') });
  assert.deepEqual(problems, []);
  await page.close();
});

// Every button of the screens, tapped by a finger, does what a mouse click on it does: one walk
// through the start screen, the settings, the statistics, the challenges, the pop-ups and the
// game-over card, made once by mouse and once by touch in fresh profiles, step by step.
const has = (name) => (s) => Boolean(named(s, name));
const lacks = (name) => (s) => !named(s, name);
// Pulled to the right and a little down, the frog is thrown back into the water behind the start.
const intoTheWater = [1, 0.3];
const walk = [
  // Pages that close on any tap ignore the taps of their first second (`guard`, in frames).
  { step: 'a tap closes the October pop-up', tap: 'anywhere', guard: 70, done: (s) => !s.pages.includes('Halloween') },
  { step: 'the gear opens the settings', tap: 'Gear', done: has('SFX') },
  { step: 'SFX switches the sound effects off', tap: 'SFX', done: (s) => s.isSFX === 1 },
  { step: 'SFX switches them on', tap: 'SFX', done: (s) => s.isSFX === 0 },
  { step: 'Music switches the music off', tap: 'Music', done: (s) => s.isMUSIC === 1 },
  { step: 'Music switches it on', tap: 'Music', done: (s) => s.isMUSIC === 0 },
  { step: 'Flip mirrors the view', tap: 'Flip', done: (s, ball) => ball.mirrored === true },
  { step: 'Flip turns it back', tap: 'Flip', done: (s, ball) => ball.mirrored === false },
  { step: 'the gear closes the settings', tap: 'Gear', done: lacks('SFX') },
  { step: 'STATS opens the statistics', tap: 'Stats', done: (s) => s.pages.includes('Stats') },
  { step: 'a tap closes them', tap: 'anywhere', guard: 70, done: (s) => !s.pages.includes('Stats') },
  { step: 'CHALLENGES opens the challenges', tap: 'Challenges', done: has('Back') },
  { step: 'Back leaves them', tap: 'Back', done: has('Challenges') },
  { step: 'the aim button opens its offer', tap: 'AimButton', done: has('Watch') },
  { step: 'its close button closes it', tap: 'Close', done: lacks('Watch') },
  { step: 'a throw into the water ends the run', drag: intoTheWater, done: has('Restart') },
  { step: 'RESTART starts a new run', tap: 'Restart', done: has('Stats') },
  { step: 'a second run ends in the water', drag: intoTheWater, done: has('Restart') },
  { step: 'RESTART again', tap: 'Restart', done: has('Stats') },
  { step: 'a third run ends in the water', drag: intoTheWater, done: has('Restart') },
  // A new player's fourth run opens with the aim assist given away; its button waits 100 frames.
  { step: 'the fourth run opens with the aim-assist present', tap: 'Restart', done: has('GOT IT!') },
  { step: 'GOT IT closes it', tap: 'GOT IT!', guard: 110, done: lacks('GOT IT!') },
  { step: 'another throw ends that one', drag: intoTheWater, done: has('Continue') },
  { step: 'CONTINUE shows the advertisement', tap: 'Continue', done: (s) => s.ad },
];

async function walkThrough(kind) {
  const context = await browser.createBrowserContext();
  const { page, problems } = await open('?seed=1', { context, month: { status: 200, body: '10' } });
  const h = await hand(page, kind);
  const outcomes = [];
  try {
    const opened = await until(() => screenNow(page), (s) => s.pages.includes('Halloween'));
    assert.ok(opened.pages.includes('Halloween'), `${kind}: the October pop-up did not open: ${JSON.stringify(opened)}`);
    for (const w of walk) {
      if (w.guard) await h.frame(w.guard);
      const before = await screenNow(page);
      if (w.tap === 'anywhere') {
        await h.tap(Math.round(viewport.width / 2), Math.round(viewport.height * 0.3));
      } else if (w.tap) {
        // A player taps a button once it has come to rest: cards and panels slide in.
        let b = named(before, w.tap);
        for (let tries = 0; b && tries < 40; ++tries) {
          await h.frame(3);
          const now = named(await screenNow(page), w.tap);
          if (now && Math.hypot(now.x - b.x, now.y - b.y) < 0.5) break;
          b = now;
        }
        assert.ok(b, `${kind}, ${w.step}: no button ${w.tap} on the screen: ${JSON.stringify(before.buttons)}`);
        await h.tap(Math.round(b.x), Math.round(b.y));
      } else {
        const ball = await ballOnPage(page);
        assert.ok(ball, `${kind}, ${w.step}: no slingshot`);
        await h.press(Math.round(ball.pageX), Math.round(ball.pageY));
        for (let i = 1; i <= 8; ++i) {
          await h.move(Math.round(ball.hookX + (i / 8) * w.drag[0] * 0.95 * ball.reach),
                       Math.round(ball.hookY + (i / 8) * w.drag[1] * 0.95 * ball.reach));
          await h.frame();
        }
        await h.lift();
      }
      const after = await until(
        async () => ({ s: await screenNow(page), ball: await ballOnPage(page) }),
        (v) => w.done(v.s, v.ball || {}), 10000);
      const did = w.done(after.s, after.ball || {});
      outcomes.push({ step: w.step, did, buttons: after.s.buttons.map((b) => b.name).sort(), pages: after.s.pages });
      if (!did) break;
      // The screens' tweens end before the next tap, as a player's eye would wait for them.
      await h.frame(20);
    }
  } finally {
    await page.close();
    await context.close();
  }
  return { outcomes, problems };
}

test('a finger works every button a mouse does, and the ball sits under it at its reach', async () => {
  // The two walks are each other's match in profiles of their own, and mostly wait on the
  // pages' frames: they go side by side.
  const [byMouse, byTouch] = await Promise.all([walkThrough('mouse'), walkThrough('touch')]);
  const failed = (w) => w.outcomes.filter((o) => !o.did).map((o) => o.step);
  assert.deepEqual(failed(byMouse), [], 'the mouse walk did not get through: ' + JSON.stringify(byMouse.outcomes.slice(-2)));
  assert.deepEqual(failed(byTouch), [], 'the touch walk did not get through: ' + JSON.stringify(byTouch.outcomes.slice(-2)));
  // Step by step, the finger got what the mouse got (what else was on the screen a moment later
  // depends on the timing of the tweens, not on the hand).
  const did = (w) => w.outcomes.map((o) => ({ step: o.step, did: o.did }));
  assert.deepEqual(did(byTouch), did(byMouse));

  // One finger on the ball, drawn out to the edge of its reach in eight directions: the ball
  // stays under it.
  const context = await browser.createBrowserContext();
  const { page, problems } = await open('?seed=1', { context });
  const h = await hand(page, 'touch');
  const ball = await until(() => ballOnPage(page), (b) => b !== null);
  let worst = 0;
  await h.press(Math.round(ball.pageX), Math.round(ball.pageY));
  // Taking the ball draws the view back from the waiting frog to the whole reach: the hook and
  // the reach on the page are the ones of the view the pull is made in.
  await h.frame(30);
  const pulled = await ballOnPage(page);
  for (let k = 0; k < 8; ++k) {
    const a = (k * Math.PI) / 4;
    const x = Math.round(pulled.hookX + Math.cos(a) * 0.97 * pulled.reach);
    const y = Math.round(pulled.hookY + Math.sin(a) * 0.97 * pulled.reach);
    await h.move(x, y);
    await h.frame(3);
    const held = await ballOnPage(page);
    worst = Math.max(worst, Math.hypot(held.pageX - x, held.pageY - y));
  }
  // Back to the hook before letting go: no launch.
  await h.move(Math.round(pulled.hookX), Math.round(pulled.hookY));
  await h.frame(3);
  await h.lift();
  measured.ball_under_finger_worst_px = Math.round(worst * 100) / 100;
  assert.ok(worst <= 1, `the ball was ${worst.toFixed(2)} px from the finger at its reach`);
  await page.close();
  await context.close();
  assert.deepEqual([...byMouse.problems, ...byTouch.problems, ...problems], []);
});

// Where a finger at the screen's corners is read, in portrait and landscape, at device pixel
// ratios 1, 2 and 3: where it touched, as a mouse is.
test('a finger is read where it touches at every corner, at every pixel ratio', async () => {
  const shapes = [];
  for (const dpr of [1, 2, 3]) {
    shapes.push({ ...viewport, deviceScaleFactor: dpr });
    shapes.push({ ...viewport, width: viewport.height, height: viewport.width, deviceScaleFactor: dpr });
  }
  let worst = 0;
  const misread = [];
  // Each shape in a profile of its own; three at a time, as the reads mostly wait on frames.
  const readShape = async (view) => {
    const name = `${view.width}x${view.height} at ${view.deviceScaleFactor}x`;
    const context = await browser.createBrowserContext();
    const { page } = await open('?seed=1', { context, view });
    // Read by touch with the mouse stopped, then by mouse.
    for (const kind of ['mouse', 'touch']) {
      const h = await hand(page, kind);
      // The screen's corners, the play area's corners (where it is narrower than the screen), the centre.
      const a = await pointerNow(page);
      // Upright, the play area is the phone's whole screen; on its side, a portrait strip.
      const upright = view.height * 9 >= view.width * 16;
      const areaWant = upright ? [view.width, view.height] : [Math.round((view.height * 9) / 16), view.height];
      if (Math.abs(a.areaWidth - areaWant[0]) > 1 || Math.abs(a.areaHeight - areaWant[1]) > 1)
        misread.push(`${name}: the play area is ${a.areaWidth}x${a.areaHeight}, not ${areaWant.join('x')}`);
      const hint = await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display !== 'none');
      if (hint === upright) misread.push(`${name}: the "turn your phone" hint is ${hint ? 'shown' : 'not shown'}`);
      if (!upright && kind === 'mouse') {
        // Beside the strip the pond goes on (dimmed), not black bars.
        const side = await page.screenshot({ clip: { x: 0, y: 0, width: Math.floor(a.areaLeft) - 1, height: view.height } });
        const seen = await colours(page, side);
        if (seen.distinct < 8 || seen.commonest > 0.9) misread.push(`${name}: the side of the screen is blank`);
      }
      const inside = (v, lo, size) => Math.round(Math.min(Math.max(v, lo + 2), lo + size - 3));
      const spots = [[1, 1], [view.width - 2, 1], [1, view.height - 2], [view.width - 2, view.height - 2],
        [Math.round(view.width / 2), Math.round(view.height / 2)]];
      for (const [x, y] of spots.slice(0, 4))
        spots.push([inside(x, a.areaLeft, a.areaWidth), inside(y, a.areaTop, a.areaHeight)]);
      for (const [x, y] of spots) {
        await h.press(x, y);
        await h.frame(2);
        const read = await pointerNow(page);
        await h.lift();
        await h.frame(2);
        const error = Math.hypot(read.pageX - x, read.pageY - y);
        if (kind === 'touch') worst = Math.max(worst, error);
        if (error > 0.5) misread.push(`${name}, ${kind} at (${x}, ${y}) read ${error.toFixed(1)} px away`);
      }
    }
    await page.close();
    await context.close();
  };
  for (let i = 0; i < shapes.length; i += 3) await Promise.all(shapes.slice(i, i + 3).map(readShape));
  measured.touch_corner_error_px = Math.round(worst * 100) / 100;
  assert.deepEqual(misread, []);
});

// Installed from the browser, played on a train: the manifest is whole and the browser finds the
// page installable; after one visit a reload with the network cut starts the game, and a new
// build replaces the kept files at the next visit.
test('the page installs, plays offline after one visit, and takes a new build at the next', async () => {
  const { page, problems } = await open('?seed=1');
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, [], 'the manifest has errors');
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.display, 'fullscreen');
  assert.equal(parsed.orientation, 'portrait');
  assert.deepEqual(parsed.icons.map((i) => `${i.sizes} ${i.purpose}`).sort(),
                   ['192x192 any', '512x512 any', '512x512 maskable']);
  const installable = await until(() => cdp.send('Page.getInstallabilityErrors'),
                                  (r) => r.installabilityErrors.length === 0, 15000);
  assert.deepEqual(installable.installabilityErrors, [], 'the browser would not install the page');

  // The offline copy is made once the game runs, and takes over the page.
  await page.waitForFunction(async () => {
    const r = await navigator.serviceWorker.ready;
    return r.active && r.active.state === 'activated' && navigator.serviceWorker.controller !== null;
  }, { timeout: 30000, polling: 100 });
  const kept = await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('lilyhop-')));
  assert.equal(kept.length, 1);
  // A visit with the kept copy: the page's files come from the browser, not the network.
  await page.reload({ waitUntil: 'load' });
  await firstFrame(page);
  measured.kept_visit_first_frame_ms = Math.round(await page.evaluate(() => window.lilyhopFirstFrameMs));
  measured.kept_visit_runtime_to_first_frame_ms = Math.round(await page.evaluate(
    () => window.lilyhopFirstFrameMs - performance.getEntriesByName('lilyhop-runtime-ready')[0].startTime));

  serving.down = true;
  await page.setOfflineMode(true);
  try {
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    measured.offline_visit_first_frame_ms = Math.round(await page.evaluate(() => window.lilyhopFirstFrameMs));
    await waitFrames(page, (await frames(page)) + 10);
    assert.ok(await ballOnPage(page), 'no game without the network');
  } finally {
    serving.down = false;
    await page.setOfflineMode(false);
  }

  // A new build: another page and the service worker that lists it.
  const html = fs.readFileSync(path.join(pageDir, 'lilyhop.html'), 'utf8') + '<!-- the next build -->\n';
  const sw = fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8')
    .replace(/const BUILD = '[0-9a-f]+'/, "const BUILD = 'feedfeedfeedfeed'")
    .replace(/\["lilyhop\.html","[0-9a-f]+"\]/, '["lilyhop.html","0123456789abcdef"]');
  assert.notEqual(sw, fs.readFileSync(path.join(pageDir, 'sw.js'), 'utf8'));
  serving.overrides.set('/lilyhop.html', html);
  serving.overrides.set('/sw.js', sw);
  try {
    // This visit still shows the kept page and fetches the new one; the next shows it.
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    const caught = await until(() => page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('lilyhop-'))),
                               (keys) => keys.length === 1 && keys[0] === 'lilyhop-feedfeedfeedfeed', 30000);
    assert.deepEqual(caught, ['lilyhop-feedfeedfeedfeed'], 'the old build\'s files are still kept');
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    assert.ok((await page.content()).includes('the next build'), 'the next visit did not show the new build');
  } finally {
    serving.overrides.clear();
  }
  assert.deepEqual(problems, []);
  await page.close();
});

// The phone answers the hand: a short buzz at the launch, a firmer one at the death, and the
// screen held awake while the run is played (the browser's own calls, recorded).
test('a launch and a death buzz the phone, and the screen stays awake while the run is played', async () => {
  const context = await browser.createBrowserContext();
  const record = () => {
    const seen = (window.lilyhopHand = { vibrate: [], locks: 0, released: 0 });
    navigator.vibrate = (ms) => { seen.vibrate.push(ms); return true; };
    Object.defineProperty(navigator, 'wakeLock', { configurable: true, value: {
      request: async () => {
        ++seen.locks;
        const listeners = [];
        return { addEventListener: (t, f) => listeners.push(f), release: async () => { ++seen.released; listeners.forEach((f) => f()); } };
      },
    } });
  };
  const { page: p, problems } = await open('?seed=1', { context, prepare: record });
  const hand0 = () => p.evaluate(() => JSON.parse(JSON.stringify(window.lilyhopHand)));
  const h = await hand(p, 'touch');
  const ball = await until(() => ballOnPage(p), (b) => b !== null);
  assert.deepEqual(await hand0(), { vibrate: [], locks: 0, released: 0 }, 'nothing before the first launch');
  await h.press(Math.round(ball.pageX), Math.round(ball.pageY));
  for (let i = 1; i <= 8; ++i) {
    await h.move(Math.round(ball.hookX + (i / 8) * intoTheWater[0] * 0.95 * ball.reach),
                 Math.round(ball.hookY + (i / 8) * intoTheWater[1] * 0.95 * ball.reach));
    await h.frame();
  }
  await h.lift();
  const launched = await until(hand0, (s) => s.vibrate.length >= 1);
  assert.equal(launched.vibrate.length, 1);
  assert.equal(launched.locks, 1, 'the screen is not held while the run is played');
  const died = await until(hand0, (s) => s.vibrate.length >= 2, 10000);
  assert.equal(died.vibrate.length, 2);
  assert.ok(died.vibrate[1] > died.vibrate[0], `the death's buzz (${died.vibrate[1]} ms) is not firmer than the launch's`);
  assert.equal(died.released, 1, 'the screen is still held after the run ended');
  assert.deepEqual(problems, []);
  await p.close();
  await context.close();
});

// A phone with a notch and a home bar: the buttons anchored to the top come down below the notch,
// those at the bottom rise above the bar, by the page's env(safe-area-inset-*).
test('the screens keep out of the notch and the home bar', async () => {
  const context = await browser.createBrowserContext();
  const { page, problems } = await open('?seed=1', { context });
  const at = async () => Object.fromEntries((await screenNow(page)).buttons.map((b) => [b.name, b.y]));
  const plain = await until(at, (b) => b.Gear !== undefined && b.Stats !== undefined);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34 } });
  const inset = await until(at, (b) => Math.abs(b.Gear - plain.Gear - 47) < 1);
  assert.ok(Math.abs(inset.Gear - plain.Gear - 47) < 1, `the gear moved ${inset.Gear - plain.Gear} px, not 47`);
  assert.ok(Math.abs(plain.Stats - inset.Stats - 34) < 1, `STATS moved ${plain.Stats - inset.Stats} px, not 34`);
  // And a finger finds the gear where it now is.
  const h = await hand(page, 'touch');
  const gear = named(await screenNow(page), 'Gear');
  await h.tap(Math.round(gear.x), Math.round(gear.y));
  assert.ok(named(await until(() => screenNow(page), has('SFX')), 'SFX'), 'the gear below the notch does not open');
  assert.deepEqual(problems, []);
  await page.close();
  await context.close();
});
