// The page's service worker: serves this folder as the server sends it,
// adding the two headers that make the page cross-origin isolated
// (Cross-Origin-Opener-Policy: same-origin, Cross-Origin-Embedder-Policy:
// require-corp), which a browser asks for before it lets the page share
// memory with workers, so that it can render rows on several threads. A
// server that sends them itself needs none of this. Only the folder's own
// files pass through it; nothing is cached or fetched from elsewhere.
//
// A worker stays with its address after the site is gone: when the server
// serves something else there, other pages would be isolated too and
// refused what they load from other addresses. So every page opened asks
// the server for this script first, and where it is gone the worker
// unregisters and leaves that page as the server sends it.
'use strict';

self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

function isolated(response) {
  if (response.type === 'opaque' || response.type === 'opaqueredirect') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

async function siteStillHere() {
  try {
    return (await fetch(self.location.href, { cache: 'no-store' })).ok;
  } catch {
    return false;
  }
}

async function openPage(request) {
  if (await siteStillHere()) return isolated(await fetch(request));
  await self.registration.unregister();
  return fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (new URL(request.url).origin !== self.location.origin) return;
  // Such a request cannot be answered from the network (the browser's own).
  if (request.cache === 'only-if-cached' && request.mode !== 'same-origin') return;
  event.respondWith(request.mode === 'navigate' ? openPage(request) : fetch(request).then(isolated));
});
