// The blocks a caller keeps from one conversion to the next: a text (tobrel_text) and its pieces
// (tobrel_pieces), set up empty as the header says and released at the end. The tests and the fuzz
// target of the public interface hold their kept conversions in it.
#pragma once

#include <string_view>

#include "tobrel/tobrel.h"

struct KeptBlocks {
  tobrel_pieces pieces{};
  tobrel_text text{};
  KeptBlocks() {
    pieces.size = sizeof pieces;
    text.size = sizeof text;
    text.pieces = &pieces;
  }
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;
  ~KeptBlocks() {
    tobrel_free(text.data);
    tobrel_free(reinterpret_cast<char*>(pieces.start));
    tobrel_free(reinterpret_cast<char*>(pieces.offset));
    tobrel_free(reinterpret_cast<char*>(pieces.kind));
  }
  std::string_view view() const { return {text.data == nullptr ? "" : text.data, text.length}; }
};
