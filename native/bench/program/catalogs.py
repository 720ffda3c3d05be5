"""The saved catalogs of the program benchmark, and the rows the saved-catalog viewer shows.

The largest catalog is what the storage limits allow at most (docs/storage.md): 300 products of
60 variants, every text at its limit (slug 120, name 200, category 120, SKU 64, variant name 160,
stock 40, at 40), mixing two- to four-byte characters and characters JSON escapes. Each text
starts with a key ("part 157", "P157-V33") that a search can find, and the filler after it
holds no digit, so that a typed key narrows the rows predictably."""

import json

PRODUCTS, VARIANTS = 300, 60
SLUG, NAME, CATEGORY, SKU, VARIANT_NAME, STOCK, AT = 120, 200, 120, 64, 160, 40, 40

# No digits: the keys in front are the only digits of a text.
PIECES = ["a", "b", "c", "d", "e", "f", "g", "h", "\u00e9", "i", "j", "k", '"', "l", "m", "n",
          "\u20ac", "o", "p", "\\", "q", "r", "s", "\U0001F50B", "t", "u", "v", "w", " ", "x"]


def text(key, length, seed):
    """key followed by filler up to `length` code points."""
    filler = "".join(PIECES[(i + seed) % len(PIECES)] for i in range(length - len(key)))
    return key + filler


def ascii_text(key, length, alphabet, seed):
    return key + "".join(alphabet[(i * 7 + seed) % len(alphabet)]
                         for i in range(length - len(key)))


def product(i, variants=VARIANTS, at_limits=True):
    if not at_limits:
        return {"slug": f"part-{i}", "name": f"Display assembly {i}", "category": "Screens",
                "variants": [{"sku": f"DA-{i}-{v}", "name": "Black, OEM" if v else "",
                              "base_price_cents": None if v == 2 else 1999 + i * 10 + v,
                              "stock": "In stock" if v != 1 else ""} for v in range(variants)]}
    return {
        "slug": ascii_text(f"part-{i:03d}-", SLUG, "abcdefghijklmnopqrstuvwxyz-", i),
        "name": text(f"Part {i:03d} ", NAME, i),
        "category": text("", CATEGORY, i + 3),
        "variants": [{
            "sku": ascii_text(f"P{i:03d}-V{v:02d}-", SKU, "ABCabc._-", i * 61 + v),
            "name": text(f"variant {v:02d} ", VARIANT_NAME, i * 61 + v),
            "base_price_cents": None if v % 5 == 4 else 1999 + (i * 61 + v) % 100000,
            "stock": text("", STOCK, i * 61 + v + 1),
        } for v in range(variants)],
    }


def largest():
    return {"at": text("2026-12-22T03:00:00.000Z", AT, 0)[:AT],
            "items": [product(i) for i in range(PRODUCTS)]}


def small():
    """A catalog as a clerk's first days leave it: a handful of products of a few variants."""
    return {"at": "2026-12-22T03:00:00.000Z",
            "items": [product(i, variants=3, at_limits=False) for i in range(5)]}


def offer():
    """What one save offers at most: 20 products, 10 already in the largest catalog (spread
    over it) and 10 new, every text at its limit."""
    return {"items": [product(i * 29 + 3) for i in range(10)] +
                     [product(1000 + i) for i in range(10)],
            "at": "2026-12-22T03:04:05.000Z"}


def file_text(saved):
    """saved.json as the program writes it: compact, non-ASCII characters as UTF-8."""
    return json.dumps(saved, ensure_ascii=False, separators=(",", ":"))


def rows(saved, search):
    """The SKUs of the rows the viewer keeps for a search: one per variant, in catalog order,
    kept when the SKU or the part name holds the trimmed search text in any letter case."""
    query = search.strip().lower()
    kept = []
    for p in saved["items"]:
        for v in p["variants"]:
            part = f"{p['name']} \u2014 {v['name']}" if v["name"] else p["name"]
            if not query or query in v["sku"].lower() or query in part.lower():
                kept.append(v["sku"])
    return kept
