// The work bounds of one page: how many content bytes its streams may
// interpret and how many characters they may emit, shared equally by the
// pages of a document, and the guards that charge them as a page runs (its
// content streams, its Forms and its annotation appearances).
#ifndef TRESSA_CONTENT_WORK_BUDGET_H_
#define TRESSA_CONTENT_WORK_BUDGET_H_

#include <cstddef>
#include <cstdint>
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
// The same bounds for a whole document, shared equally by its pages so that
// a page's share does not depend on the order in which pages run.
inline constexpr uint64_t kMaxContentBytesPerDocument = uint64_t{8} << 30;
inline constexpr uint64_t kMaxCharsPerDocument = uint64_t{1} << 26;

// One page's share of the work bounds.
struct PageBudget {
  uint64_t content_bytes = kMaxContentBytesPerPage;
  uint64_t chars = kMaxCharsPerPage;
};

// The share of each page of a document of `page_count` pages.
PageBudget page_budget(size_t page_count);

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
