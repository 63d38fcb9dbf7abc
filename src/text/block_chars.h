// BlockChars and PageBlockChars: the characters of a list of blocks, held
// flat, in document coordinates (CharBBox, text_block.h) or in page space
// (PageChar, page_text.h). A block's
// characters are a run of a shared store; each box is kept as the bit
// patterns of its page and edges and its style index, a page, edge or style
// equal to the one before it (the same line, the left edge of a character
// touching the right edge of the one before, a run of one style) being
// written once. Fields copied verbatim per character
// (the character itself) are columns aligned with the characters: a further
// per-character field is one more column, filled in push_back and given
// back in read. Reading a block gives back exactly the boxes that were
// stored.
//
// The store is a list of parts, each holding the runs of consecutive
// blocks and the page its first character is on, which a block's first
// character repeats unless it is on another page; joining stores (the pages of a document) moves
// their parts instead of copying the characters, so that a document is never held twice while it is
// put together. Both frames are kept alike: a page, the low and high edges
// across the line and along it, the character and its style.
#ifndef TRESSA_TEXT_BLOCK_CHARS_H_
#define TRESSA_TEXT_BLOCK_CHARS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "text/page_text.h"
#include "text/text_block.h"

namespace tressa::text {

template <typename Char>
class BasicBlockChars {
 public:
  BasicBlockChars() = default;
  // `blocks` blocks without characters.
  explicit BasicBlockChars(size_t blocks);
  // One block per list.
  BasicBlockChars(std::initializer_list<std::vector<Char>> lists);

  size_t size() const { return part_ends_.empty() ? 0 : part_ends_.back(); }
  bool empty() const { return size() == 0; }
  // Characters of all blocks together.
  size_t char_count() const { return char_count_; }
  // Characters of block `block`.
  size_t char_count(size_t block) const;

  // Appends a block with the given characters; throws std::length_error for
  // a block of 2^32 / 5 characters or more.
  void push_back(std::span<const Char> chars);
  // Appends every block of `other`, taking its parts.
  void append(BasicBlockChars&& other);
  // Keeps the first `blocks` blocks, or adds blocks without characters.
  void resize(size_t blocks);
  // Keeps the blocks whose entry in `keep` is true (blocks past its end stay).
  void keep_masked(const std::vector<bool>& keep);
  // Rewrites every character's style index through `mapping` (see
  // remap_style).
  void remap_styles(std::span<const uint32_t> mapping);
  // Gives back the memory held beyond what is stored.
  void shrink_to_fit();
  // Puts every character on page `page`.
  void move_to_page(uint64_t page);

  // Block `block`'s characters, replacing the content of `out` (empty past
  // the last block).
  void read(size_t block, std::vector<Char>& out) const;
  // Block `block`'s characters, as a new list.
  std::vector<Char> block(size_t block) const;

 private:
  struct Part {
    // Per block: where its characters and its written words begin; one more
    // entry marks the end.
    std::vector<uint32_t> char_starts{0};
    std::vector<uint32_t> value_starts{0};
    // Per character: which of page, top, bottom, left and style are written
    // (the right edge always is).
    std::vector<uint8_t> layout;
    std::vector<char32_t> chars;
    // The written pages, edges and styles, in character order; per
    // character page, top, bottom, left, right, style, each when written.
    std::vector<uint64_t> values;
    uint64_t page = 0;  // of the part's first character

    size_t size() const { return char_starts.size() - 1; }
    void truncate(size_t blocks);
  };

  // Block `k` of `part`, replacing the content of `out`.
  static void read_part(const Part& part, size_t k, std::vector<Char>& out);
  // The part holding block `block` and the block's place in it.
  std::pair<const Part*, size_t> locate(size_t block) const;
  Part& open_part();

  std::vector<Part> parts_;
  std::vector<size_t> part_ends_;  // blocks up to the end of each part
  size_t char_count_ = 0;
};

using BlockChars = BasicBlockChars<CharBBox>;
using PageBlockChars = BasicBlockChars<PageChar>;
extern template class BasicBlockChars<CharBBox>;
extern template class BasicBlockChars<PageChar>;

}  // namespace tressa::text

#endif  // TRESSA_TEXT_BLOCK_CHARS_H_
