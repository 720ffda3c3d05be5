// Builds the page assets into the frontend directory:
//   bridge.js   pages/src/bridge.js (+ scanner.js, wedge.js, sync.js) as one strict-mode IIFE, injected into pages
//   offline.js  pages/src/offline.js (+ catalog.js, windowed.js, probe.js, local_scanner.js, scanner.js, wedge.js) as a module script
//   error.js    pages/src/error.js (+ probe.js, local_scanner.js, scanner.js, wedge.js) as a module script
//   index.html, error.html, offline.css  copied
//   entry_point.js, private_world.js  the page-command channel's two scripts, copied
//   navigation_reports.js  the top-level document's reports of its own links and forms, copied
// SITE, the store origin, is defined at build time in both scripts.
//
//   node pages/build.mjs [--site https://store.example] [--out dist]
import { build } from 'esbuild';
import { copyFile, mkdir } from 'node:fs/promises';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const { values } = parseArgs({
  options: {
    site: { type: 'string', default: 'https://store.velmora.tech' },
    out: { type: 'string', default: join(root, 'dist') },
  },
});
if (!/^https:\/\/[a-z0-9.-]+(:\d+)?$/.test(values.site)) {
  console.error(`pages/build.mjs: --site must be an https origin without a path, got ${values.site}`);
  process.exit(1);
}
const out = resolve(values.out);
await mkdir(out, { recursive: true });

const common = {
  bundle: true,
  write: true,
  charset: 'utf8',
  legalComments: 'none',
  target: 'es2020',
  define: { SITE: JSON.stringify(values.site) },
  logLevel: 'warning',
};
await build({
  ...common,
  entryPoints: [join(root, 'pages/src/bridge.js')],
  outfile: join(out, 'bridge.js'),
  format: 'iife',
  banner: { js: '"use strict";' },
});
for (const page of ['offline', 'error']) {
  await build({
    ...common,
    entryPoints: [join(root, `pages/src/${page}.js`)],
    outfile: join(out, `${page}.js`),
    format: 'esm',
  });
}
for (const file of ['index.html', 'error.html', 'offline.css']) {
  await copyFile(join(root, 'pages', file), join(out, file));
}
await copyFile(join(root, 'pages/src/entry_point.js'), join(out, 'entry_point.js'));
await copyFile(join(root, 'pages/src/private_world.js'), join(out, 'private_world.js'));
await copyFile(join(root, 'pages/src/navigation_reports.js'), join(out, 'navigation_reports.js'));
