// Small files that cost far more than their size to open, built in code: a
// page listed many times over whose content is a shared Flate stream of
// `q Q`, content shared by several pages that inflates to the decoder's cap,
// and an object stream that inflates to the cap. They measure and test the
// bounds on the time and memory of opening a file.
#ifndef TRESSA_TESTING_HOSTILE_DOCUMENTS_H_
#define TRESSA_TESTING_HOSTILE_DOCUMENTS_H_

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tressa::testing {

// `piece` repeated up to `size` bytes, the last copy cut short.
struct RepeatedBytes {
  std::string_view piece;
  size_t size = 0;
};

// A zlib stream of the segments one after the other. Each is built from one
// independently compressed chunk of about a megabyte written over and over,
// so a gigabyte of output costs a megabyte of work.
std::string deflate_repeated(std::initializer_list<RepeatedBytes> segments);

// One page listed `listings` times in the Kids of the page tree; its content
// is one Flate stream of `content_size` bytes of "q Q ".
std::string page_listed_many_times(size_t content_size, int listings);

// `pages` page objects whose Contents are the same Flate stream of
// `content_size` bytes of "q Q ".
std::string pages_sharing_one_content(size_t content_size, int pages);

// A one-page document whose catalog, page tree and page sit in an object
// stream that inflates to `inflated_size` bytes: the objects, then white
// space.
std::string object_stream_bomb(size_t inflated_size);

// One page showing a character in each of `fonts` fonts, all of whose
// ToUnicode entries name the same small stream of four ranges that store
// the most codes a CMap may hold.
std::string fonts_sharing_one_cmap(int fonts);

// `pages` pages with a text field in each of `fonts` composite fonts of the
// form's resources, whose ToUnicode map covers every two-byte code.
std::string fields_in_fonts_of_large_maps(int pages, int fonts);

struct HostileDocument {
  std::string name;
  std::string bytes;
};

// The inputs that break the cost a reader expects today:
//   listed_110x_1MiB      a page listed 110 times, 1 MiB of q Q (about 2 KB)
//   listed_64x_8MiB       a page listed 64 times, 8 MiB of q Q (about 9 KB)
//   content_1GiB          one page, content inflating to 1 GiB (about 1 MB)
//   content_1GiB_8_pages  the same stream on 8 pages
//   object_stream_1GiB    an object stream inflating to 1 GiB
//   fonts_100_one_cmap    100 fonts sharing one ToUnicode stream that maps
//                         2^18 codes (about 12 KB)
//   fields_300x16_cmaps   300 pages of 16 text fields, each in a font whose
//                         map covers 2^16 codes (about 900 KB)
std::vector<HostileDocument> hostile_documents();

}  // namespace tressa::testing

#endif  // TRESSA_TESTING_HOSTILE_DOCUMENTS_H_
