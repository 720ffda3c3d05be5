// Debian's chromium, driven by playwright-core, for the page tests that need a real engine.
import { chromium } from 'playwright-core';
import { execFileSync } from 'node:child_process';

function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {
      // try the next name
    }
  }
  throw new Error('chromium is not on PATH (scripts/bootstrap installs it)');
}

// A headless browser that makes no connections of its own; extra command-line flags after.
export async function launchBrowser(flags = []) {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: [
      '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', ...flags,
    ],
  });
}

// The built pages for this tree, and the SITE they were built for.
export const distDir = process.env.VELMORA_DIST_DIR ?? new URL('../../../dist', import.meta.url).pathname;
export const site = process.env.VELMORA_SITE ?? 'https://store.velmora.tech';
