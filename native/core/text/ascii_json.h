#pragma once
// A JSON text written in ASCII alone: every other character as its "\u" escape (a pair of
// them, high and low surrogate, beyond U+FFFF). The same JSON value; a web view carries an
// ASCII text as 8-bit characters, where one other character makes the whole text 16-bit:
// half the bytes to make, copy and hand over.

#include <string>

namespace velmora {

// `json` in ASCII. Bytes of no well-formed UTF-8 sequence become "\ufffd", as a UTF-8 reader
// would take them. Non-ASCII bytes are valid JSON only inside strings, where an escape means
// the same character, so the text needs no parse. A text in ASCII already is given back as it
// came, without a copy.
std::string ascii_json(std::string json);

} // namespace velmora
