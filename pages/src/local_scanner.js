// Scanner mode on the program's own pages (the start page, the saved catalog, the error page),
// as on store pages but with every key fed to the detector wherever the focus is, the pages'
// own fields included: they hold nothing a scan could be meant for but the search, which a scan
// fills itself. Once a page is leaving for the store, a scan is looked up there.
import { installScanner, lookupAddress } from './scanner.js';

// The shell's page-side command entry point, with no fallback: outside the shell every call
// fails (its promise rejects).
export const invoke = async (cmd, args) => globalThis.velmoraShell.invoke(cmd, args);

// Installs scanner mode; onCode(code) is given each code scanned while the page stays. Returns
// leave(address), which replaces the page by a store address, and `settled`, a promise
// fulfilled once scanner mode is as stored, the pill shown when it is on (or once asking for it
// failed).
export function localScanner(onCode) {
  let leaving = false;
  const { showPill, settled } = installScanner(invoke, (code) => {
    if (leaving) location.replace(lookupAddress(code));
    else onCode(code);
  });
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', showPill, { once: true });
  else showPill();
  return {
    settled: settled.catch(() => {}),
    // The page stays on screen until the store's page arrives: a scan made meanwhile goes to
    // the store's scan page in its stead.
    leave(address) {
      leaving = true;
      location.replace(address);
    },
  };
}
