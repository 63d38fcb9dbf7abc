// The work bounds of one page: how many content bytes its streams may
// interpret and how many characters they may emit, as its share of the
// document's bounds, which grow with the size of the file; and the guards
// that charge them as a page runs (its content streams, its Forms and its
// annotation appearances, every time one of them is read).
#ifndef TRESSA_CONTENT_WORK_BUDGET_H_
#define TRESSA_CONTENT_WORK_BUDGET_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/object.h"

namespace tressa::content {

// Content bytes one page may interpret in all: its content streams, its
// Forms and its annotation appearances, each Form or appearance run charged a
// fixed cost on top of its size (which bounds the runs of tiny streams).
// Forms that invoke each other many times over would otherwise multiply the
// work without bound. A stream is decoded no further than the bytes left.
inline constexpr uint64_t kMaxContentBytesPerPage = uint64_t{256} << 20;
inline constexpr uint64_t kContentRunCost = 1024;
// Characters one page may emit; later ones are dropped. A small stream that
// inflates to a gigabyte of text would otherwise need tens of gigabytes of
// character boxes.
inline constexpr uint64_t kMaxCharsPerPage = uint64_t{1} << 22;
// The same bounds for a whole document: the smaller of a fixed cap and a
// multiple of the file's size plus a fixed part, so that a file of a few
// kilobytes whose pages all run one shared stream cannot buy gigabytes of
// interpretation.
inline constexpr uint64_t kMaxContentBytesPerDocument = uint64_t{8} << 30;
inline constexpr uint64_t kContentBytesPerFileByte = 16;
inline constexpr uint64_t kContentBytesSlack = uint64_t{16} << 20;
inline constexpr uint64_t kMaxCharsPerDocument = uint64_t{1} << 26;
inline constexpr uint64_t kCharsPerFileByte = 4;
inline constexpr uint64_t kCharsSlack = uint64_t{1} << 20;

// Work bounds: of a page, or of a whole document.
struct PageBudget {
  uint64_t content_bytes = kMaxContentBytesPerPage;
  uint64_t chars = kMaxCharsPerPage;
};

// The bounds of a document read from a file of `file_bytes` bytes; 0 stands
// for a document not read from a file, which has the fixed caps.
PageBudget document_budget(uint64_t file_bytes);

// Each page's share of `document`, one per weight: half of it shared equally,
// half in proportion to the weights (the stored size of the streams a page
// reads), each share at most the per-page caps. The shares add up to no
// more than `document`, and depend on nothing but the weights, so they are
// the same whichever order the pages run in.
std::vector<PageBudget> page_budgets(const PageBudget& document, std::span<const double> weights);

// Work bounds shared by every stream interpreted for one page.
struct ContentGuards {
  // Stream objects of the Forms being executed, outermost first: a Form met
  // again while it runs is not entered.
  std::vector<const model::Object*> active_forms;
  uint64_t content_bytes_left = kMaxContentBytesPerPage;
  uint64_t chars_left = kMaxCharsPerPage;

  ContentGuards() = default;
  explicit ContentGuards(const PageBudget& budget)
      : content_bytes_left(budget.content_bytes), chars_left(budget.chars) {}

  // Charges one run of a Form or appearance stream of `size` bytes; false
  // (and nothing left for later runs) when the page's budget cannot pay it.
  bool charge_nested_run(size_t size);
};

// How far to decode a Form or appearance stream before charging its run:
// the bytes left (at most the inflation cap). A longer stream fails the
// charge whatever its length, so decoding further would change nothing.
size_t nested_run_decode_limit(const ContentGuards& guards);

}  // namespace tressa::content

#endif  // TRESSA_CONTENT_WORK_BUDGET_H_
