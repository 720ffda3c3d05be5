// Tab on the program's own pages goes round their controls: from the last one to the first, and
// with Shift from the first to the last. Past either end the engine would hand the focus to the
// window, which has nothing there to take it and shows it nowhere; on the page, every stop has
// its focus ring (offline.css).

const STOPS = 'a[href], button, input, select, textarea, [tabindex]';

// The controls Tab reaches, in document order: shown, enabled, not taken out of the order.
function stops() {
  return [...document.querySelectorAll(STOPS)].filter(
    (el) => el.tabIndex >= 0 && !el.disabled && el.getClientRects().length > 0,
  );
}

export function keepTabOnPage() {
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab' || e.altKey || e.ctrlKey || e.metaKey || e.defaultPrevented) return;
    const all = stops();
    if (all.length === 0) return;
    const at = all.indexOf(document.activeElement);
    if (at !== (e.shiftKey ? 0 : all.length - 1)) return;
    e.preventDefault();
    (e.shiftKey ? all.at(-1) : all[0]).focus();
  });
}
