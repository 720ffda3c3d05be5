// Regenerates docs/offline-light.png and docs/offline-dark.png: the saved catalog as a trade
// customer sees it, offline, in the window's first-start size. Not run by default:
//   node pages/build.mjs --site https://store.test --out build/dist
//   VELMORA_SCREENSHOTS=1 VELMORA_DIST_DIR=build/dist node --test pages/test/offline-screenshots.test.js
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { launchBrowser } from './support/browser.js';
import { LOCAL, openOffline } from './support/local-origin.js';

const catalog = JSON.parse(readFileSync(new URL('./support/phone-parts.json', import.meta.url)));
const skip = process.env.VELMORA_SCREENSHOTS !== '1' && 'set VELMORA_SCREENSHOTS=1 to regenerate the pictures';

test('screenshots of the saved catalog, light and dark', { skip }, async () => {
  const browser = await launchBrowser();
  try {
    for (const colorScheme of ['light', 'dark']) {
      const o = await openOffline(browser, { catalog, context: { colorScheme, timezoneId: 'America/Chicago' } });
      try {
        await o.context.setOffline(true);
        await o.page.goto(`${LOCAL}/index.html?offline`);
        await o.page.locator('#offline').waitFor();
        assert.ok((await o.page.locator('#rows tr').count()) > 0);
        const path = new URL(`../../docs/offline-${colorScheme}.png`, import.meta.url).pathname;
        await o.page.screenshot({ path });
      } finally {
        await o.close();
      }
    }
  } finally {
    await browser.close();
  }
});
