// Windowed table rows: a long list of rows drawn only where they can be seen.

// Rows drawn beyond the visible part of the page, above and below it, in pixels, so that a
// scroll shows rows already drawn while the next ones are drawn.
const OVERSCAN_PX = 800;

// A table body that holds only the rows that can be seen and those near them. Two spacer bodies
// around it stand for the rows above and below, as high as those rows: heights of rows once
// drawn are measured and kept, the others estimated from the rows measured when a search was
// last shown. Scrolling, by any means (wheel, keys, scroll bar), draws the rows that come into
// view. Rows are any objects; each gets its measured height as `height`.
export class WindowedRows {
  // body: the table body to draw in; drawRow(row): the table row element of a row.
  constructor(body, drawRow) {
    this.body = body;
    this.drawRow = drawRow;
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
    addEventListener('scroll', () => this.draw(false), { passive: true });
    addEventListener('resize', () => {
      for (const row of this.shown) delete row.height;
      this.draw(true);
    });
  }

  // Shows a new list of rows, drawn from the current scroll position on.
  show(shown) {
    this.shown = shown;
    this.draw(true);
    const measured = shown.slice(this.first, this.end).map((row) => row.height);
    if (measured.length) this.estimate = measured.reduce((a, b) => a + b) / measured.length;
  }

  height(row) {
    return row.height ?? this.estimate;
  }

  draw(force) {
    const shown = this.shown;
    const top = this.head.getBoundingClientRect().bottom;
    const from = -top - OVERSCAN_PX;
    const to = innerHeight - top + OVERSCAN_PX;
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
    const drawn = document.createDocumentFragment();
    for (let k = first; k < end; k++) drawn.append(this.drawRow(shown[k]));
    this.body.replaceChildren(drawn);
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

  // The index of the first drawn row that reaches into the view, or null.
  anchor() {
    const trs = this.body.rows;
    for (let k = 0; k < trs.length; k++) {
      if (trs[k].getBoundingClientRect().bottom > 0) return this.first + k;
    }
    return null;
  }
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
