// Keeps the page's files so that the game starts without a network after one visit. Each file is
// kept under its content's hash: a new build fetches only the files that changed, and the files
// of older builds are dropped once the new ones are in.
'use strict';

// Filled in by scripts/web.sh: the build's hash and [file, hash] for every file of the page.
const BUILD = '@BUILD@';
const FILES = @FILES@;

const CACHE = 'lilyhop-' + BUILD;
const hashOf = new Map(FILES);
const keyOf = (name) => name + '?h=' + hashOf.get(name);

// The file a request of this page names (its query, `?seed=1`, is the game's, not the file's).
function fileName(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || request.method !== 'GET') return null;
  const scope = new URL(self.registration.scope);
  const name = url.pathname.startsWith(scope.pathname) ? url.pathname.slice(scope.pathname.length) : null;
  if (name === '') return 'lilyhop.html';
  return name !== null && hashOf.has(name) ? name : null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const [name] of FILES) {
      const key = keyOf(name);
      if (await cache.match(key)) continue;
      // The same content kept by an older build is taken from there, not fetched again.
      const old = await caches.match(key);
      await cache.put(key, old || await fetch(name, { cache: 'no-cache' }).then((r) => {
        if (!r.ok) throw new Error(name + ': ' + r.status);
        return r;
      }));
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith('lilyhop-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const name = fileName(event.request);
  if (!name) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(keyOf(name))) || fetch(event.request);
  })());
});
