// Windowed table rows: a long list of rows drawn only where they can be seen.

// Rows drawn beyond the visible part of the page, above and below it, in pixels, so that a
// scroll shows rows already drawn while the next ones are drawn.
const OVERSCAN_PX = 800;
// A new list is drawn for the view alone, with this much below it, so that a keystroke in a
// search costs no more than the rows it shows; the rows around the view follow once the list
// has not changed for SETTLE_MS.
const FIRST_OVERSCAN_PX = 100;
const SETTLE_MS = 250;

// A table body that holds only the rows that can be seen and those near them. Two spacer bodies
// around it stand for the rows above and below, as high as those rows: heights of rows once
// drawn are measured and kept, the others estimated from the rows measured when a search was
// last shown. Scrolling, by any means (wheel, keys, scroll bar), draws the rows that come into
// view. The table row elements are kept and given the texts of the rows they show next, so that
// drawing changes only the texts that differ. Rows are any objects; each gets its measured
// height as `height`.
export class WindowedRows {
  // body: the table body to draw in; newRow(): an empty table row element; fillRow(tr, row):
  // gives that element the texts of a row, leaving those it has already.
  constructor(body, newRow, fillRow) {
    this.body = body;
    this.newRow = newRow;
    this.fillRow = fillRow;
    this.spare = []; // row elements out of the table, to be used again
    this.head = body.parentElement.tHead;
    const columns = this.head.rows[0].cells.length;
    this.above = spacer(columns);
    this.below = spacer(columns);
    body.before(this.above.group);
    body.after(this.below.group);
    this.shown = [];
    this.first = 0; // the rows drawn are shown[first] up to, not including, shown[end]
    this.end = 0;
    this.estimate = 42; // a row of one line, until rows are measured
    this.settling = 0;
    addEventListener('scroll', () => this.draw(false), { passive: true });
    addEventListener('resize', () => {
      for (const row of this.shown) delete row.height;
      this.draw(true);
    });
  }

  // Shows a new list of rows, drawn from the current scroll position on.
  show(shown) {
    this.shown = shown;
    this.draw(true, FIRST_OVERSCAN_PX);
    const measured = shown.slice(this.first, this.end).map((row) => row.height);
    if (measured.length) this.estimate = measured.reduce((a, b) => a + b) / measured.length;
    clearTimeout(this.settling);
    this.settling = setTimeout(() => this.draw(false), SETTLE_MS);
  }

  height(row) {
    return row.height ?? this.estimate;
  }

  // Scrolls the page, as little as it takes, so that the shown row at `index` lies in the view
  // with `margin` pixels of the view above and below it, and draws the rows around it. The
  // row's place is first told from the heights known, then taken from the drawn row itself.
  reveal(index, margin) {
    const into = (top, bottom) => {
      if (top < margin) scrollBy(0, top - margin);
      else if (bottom > innerHeight - margin) scrollBy(0, Math.min(top - margin, bottom - innerHeight + margin));
    };
    let top = this.head.getBoundingClientRect().bottom;
    for (let k = 0; k < index; k++) top += this.height(this.shown[k]);
    into(top, top + this.height(this.shown[index]));
    this.draw(false);
    const box = this.body.rows[index - this.first].getBoundingClientRect();
    into(box.top, box.bottom);
    this.draw(false);
  }

  // Draws the rows from `overscan` pixels above the view to as far below it. `force` draws them
  // anew although they are the ones drawn, as when the list changed.
  draw(force, overscan = OVERSCAN_PX) {
    const shown = this.shown;
    const top = this.head.getBoundingClientRect().bottom;
    const from = -top - overscan;
    const to = innerHeight - top + overscan;
    let i = 0;
    let y = 0;
    while (i < shown.length && y + this.height(shown[i]) <= from) y += this.height(shown[i++]);
    const first = i;
    const aboveHeight = y;
    while (i < shown.length && y < to) y += this.height(shown[i++]);
    const end = i;
    if (!force && first === this.first && end === this.end) return;

    // The first drawn row that reaches into the view stays where it is on the screen when rows
    // above it, drawn now for the first time, turn out higher or lower than estimated.
    const anchor = this.anchor();
    const anchored = anchor !== null && anchor >= first && anchor < end;
    if (force) this.refill(first, end);
    else this.slide(first, end);
    this.first = first;
    this.end = end;
    let moved = 0;
    [...this.body.rows].forEach((tr, k) => {
      const row = shown[first + k];
      const height = tr.getBoundingClientRect().height;
      if (anchored && first + k < anchor && row.height === undefined) moved += height - this.estimate;
      row.height = height;
    });
    let belowHeight = 0;
    for (let k = end; k < shown.length; k++) belowHeight += this.height(shown[k]);
    this.above.set(aboveHeight);
    this.below.set(belowHeight);
    // Less than a pixel is rounding; scrolling for it would also stop a smooth scroll.
    if (Math.abs(moved) >= 1) scrollBy(0, moved);
  }

  // The row elements in the table, one per row from shown[first] to shown[end], each given the
  // texts of the row at its place.
  refill(first, end) {
    const trs = this.body.rows;
    while (trs.length > end - first) this.spare.push(takeOut(trs[trs.length - 1]));
    const added = document.createDocumentFragment();
    for (let k = trs.length; k < end - first; k++) added.append(this.spare.pop() ?? this.newRow());
    this.body.append(added);
    for (let k = 0; k < trs.length; k++) this.fillRow(trs[k], this.shown[first + k]);
  }

  // The same list scrolled: rows that stay drawn keep their elements; those that leave at one
  // end give theirs to the rows that come in.
  slide(first, end) {
    const keptFirst = Math.max(first, this.first);
    const keptEnd = Math.min(end, this.end);
    if (keptFirst >= keptEnd) {
      this.refill(first, end);
      return;
    }
    const trs = this.body.rows;
    for (let k = this.first; k < keptFirst; k++) this.spare.push(takeOut(trs[0]));
    for (let k = keptEnd; k < this.end; k++) this.spare.push(takeOut(trs[trs.length - 1]));
    const before = document.createDocumentFragment();
    for (let k = first; k < keptFirst; k++) before.append(this.drawn(this.shown[k]));
    const after = document.createDocumentFragment();
    for (let k = keptEnd; k < end; k++) after.append(this.drawn(this.shown[k]));
    this.body.prepend(before);
    this.body.append(after);
  }

  // A row element, spare or new, with the texts of a row.
  drawn(row) {
    const tr = this.spare.pop() ?? this.newRow();
    this.fillRow(tr, row);
    return tr;
  }

  // The index of the first drawn row that reaches into the view, or null.
  anchor() {
    const trs = this.body.rows;
    for (let k = 0; k < trs.length; k++) {
      if (trs[k].getBoundingClientRect().bottom > 0) return this.first + k;
    }
    return null;
  }
}

function takeOut(element) {
  element.remove();
  return element;
}

// A body of one empty row of a given height, standing for rows not drawn.
function spacer(columns) {
  const group = document.createElement('tbody');
  group.className = 'spacer';
  group.setAttribute('aria-hidden', 'true');
  const cell = group.insertRow().insertCell();
  cell.colSpan = columns;
  return {
    group,
    set(height) {
      group.hidden = height === 0;
      cell.style.height = `${height}px`;
    },
  };
}
