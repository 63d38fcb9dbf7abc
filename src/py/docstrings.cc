#include "py/docstrings.h"

namespace tressa::py::doc {

// Paragraphs shared by several docstrings.
#define TRESSA_COORDINATES                                                           \
  "Coordinates are document coordinates in PDF points (1/72 inch): the pages are\n"  \
  "stacked downwards in page order without gaps, x grows to the right and y grows\n" \
  "downwards, so a rectangle's top is its smaller y. Page i spans x from 0 to its\n" \
  "displayed width and y from the sum of the heights of the pages before it; see\n"  \
  "page_rects. Rectangle takes (top, left, bottom, right), not (x0, y0, x1, y1).\n"

#define TRESSA_THREAD_RULE                                                             \
  "Thread rule: an index belongs to the thread that created (or unpickled) it; any\n"  \
  "use from another thread raises RuntimeError. Create the index in the thread that\n" \
  "uses it, or pickle it to hand it to another thread or process.\n"

#define TRESSA_REGEX_DIALECT                                                          \
  "The pattern uses RE2 syntax: linear-time matching, leftmost-first alternation,\n"  \
  "no look-around and no backreferences. Matching is case-insensitive unless the\n"   \
  "pattern turns it off with (?-i). \\d, \\w and \\s are Unicode classes; \\b and\n"  \
  "\\B still test ASCII word characters only.\n"                                     \
  "^ and $ match only at the start and end of a page's text; use (?m) to make them\n" \
  "match at line starts and ends. A page's text lists its lines top to bottom,\n"     \
  "separated by \"\\n\", and the blocks of a line left to right, separated by one\n"  \
  "space, as the page is displayed; see the text attribute.\n"

const char kTextBlockIndex[] =
    "TextBlockIndex(obj, password=None, concurrency=\"on\")\n--\n\n"
    "The text of one PDF document as word-level blocks with character boxes, and\n"
    "an R-tree over them for the queries.\n\n"
    "obj is the document: bytes (read in place, without a copy), another bytes-like\n"
    "object or sequence of integers 0..255 (copied once), a str path or an\n"
    "os.PathLike. password (str or bytes-like) opens an encrypted document.\n"
    "concurrency is \"on\" (pages are extracted on worker threads), \"off\" (on the\n"
    "calling thread only) or \"auto\". The interpreter lock is released while the\n"
    "document is parsed and extracted, so other Python threads keep running.\n\n"
    "Raises ValueError for a wrong password or a malformed encryption dictionary,\n"
    "RuntimeError for an unsupported encryption, OSError when a path cannot be\n"
    "read, TypeError for a source of no accepted kind. Damaged files are not an\n"
    "error: what can be recovered is extracted.\n\n" TRESSA_COORDINATES "\n" TRESSA_THREAD_RULE
    "\nA TextBlockIndex pickles to a compact form of its blocks, characters, page\n"
    "rectangles and diagnostics (not the PDF itself).\n";

const char kFromPath[] =
    "from_path($cls, path, password=None, concurrency=\"on\")\n--\n\n"
    "Opens the document at path (a str or os.PathLike), reading the whole file.\n"
    "password and concurrency are as for the constructor. Raises OSError\n"
    "\"failed to read {path}: ...\" when the file cannot be read.\n";

const char kSearch[] =
    "search($self, rect, overlap)\n--\n\n"
    "The blocks of which rect covers at least the fraction overlap of their own\n"
    "area. overlap is a float from 0 to 1 (clamped): 0 returns every block that\n"
    "touches rect, 1 only blocks lying entirely inside it, 0.5 blocks at least half\n"
    "inside. rect is in document coordinates (points, y downwards, pages stacked).\n"
    "Each block is returned as the same TextBlock object every time.\n";

const char kSearchRegex[] =
    "search_regex($self, pattern)\n--\n\n"
    "The blocks that the matches of pattern touch, in page and reading order. A\n"
    "match within one block returns that block; a match running over several blocks\n"
    "(across words or lines) returns one merged TextBlock: the texts joined with a\n"
    "space, the union of the rectangles, the characters of all of them. Raises\n"
    "ValueError \"invalid regex pattern: ...\" for a pattern the engine "
    "refuses.\n\n" TRESSA_REGEX_DIALECT
    "\nResults are cached per pattern (the last 128 patterns). On a large document the\n"
    "interpreter lock is released while the pattern runs.\n";

const char kHasRegex[] =
    "has_regex($self, pattern)\n--\n\n"
    "Whether pattern matches anywhere in the document's text (an empty match counts\n"
    "on a pattern not searched before). Stops at the first page with a match.\n"
    "Raises ValueError for an invalid pattern.\n\n" TRESSA_REGEX_DIALECT;

const char kScoped[] =
    "scoped($self, rect, overlap=0.0, merge_threshold=0.0, normalize=False, "
    "no_numeric_pair_merge=False, no_date_pair_merge=False)\n--\n\n"
    "A new, independent TextBlockIndex over the blocks that rect covers to at least\n"
    "the fraction overlap (0..1) of their area, as for search.\n\n"
    "normalize=True gives the blocks of one visual line (vertical overlap above 50%)\n"
    "the same top and bottom (their means). merge_threshold > 0 merges neighbouring\n"
    "blocks of one line whose horizontal gap is at most merge_threshold points into\n"
    "one block (texts joined with a space); 0 turns merging off. A gap of about a\n"
    "third of the font size joins the words of a phrase; a few points more also\n"
    "joins table cells. no_numeric_pair_merge and no_date_pair_merge keep two\n"
    "numbers, or two dates, apart. The flags must be bools. The new index keeps the\n"
    "page rectangles and diagnostics of this one; the interpreter lock is released\n"
    "while a large region is merged.\n";

const char kSplit[] =
    "split($self, pattern, boundaries=None)\n--\n\n"
    "A new, independent TextBlockIndex in which every block (or, with the\n"
    "Rectangle boundaries, every block lying entirely inside it) is cut around the\n"
    "first non-empty match of pattern in its text: the text before the match, the\n"
    "match (capture group 1 when it took part) and the text after it, each with the\n"
    "rectangle of its characters. Raises ValueError for an invalid pattern and for\n"
    "an index without character boxes.\n\n" TRESSA_REGEX_DIALECT;

const char kIndexText[] =
    "The document's text: for each page with text, its lines top to bottom joined\n"
    "by \"\\n\" (blocks of a line left to right, joined by a space), each page\n"
    "followed by \"\\n\". This is the text the regex methods search. Lines follow\n"
    "the page as displayed (its /Rotate applied): text that runs down, up or upside\n"
    "down on the displayed page comes after the horizontal lines, as lines of its\n"
    "own read along it (columns running down from right to left, columns running up\n"
    "from left to right).";
const char kIndexTextBlocks[] =
    "Every block of the document in extraction order (page by page), as the same\n"
    "TextBlock objects that the queries return.";
const char kIndexDocRect[] =
    "The union of the page rectangles: the whole document in document coordinates\n"
    "(points, y downwards). A new Rectangle on every read.";
const char kIndexPageRects[] =
    "One Rectangle per page in page order, in document coordinates: page i starts\n"
    "at the bottom of page i - 1. New Rectangles on every read.";
const char kIndexDiagnostics[] =
    "Pages dominated by large images and whether obfuscated text (Type 3 fonts with\n"
    "made-up glyph names) was found. A new DocumentDiagnostics on every read.";

const char kRectangle[] =
    "Rectangle(top, left, bottom, right)\n--\n\n"
    "A rectangle in document coordinates: PDF points, y grows downwards, so top is\n"
    "normally the smaller y. Note the order: top, left, bottom, right, not the\n"
    "x0, y0, x1, y1 of other libraries; to convert a box (x0, y0, x1, y1) write\n"
    "Rectangle(y0, x0, y1, x1). The four values are floats, readable and writable;\n"
    "edges given in either order are read as their extents by the queries.\n"
    "Rectangles compare equal by value and are not hashable.\n";

const char kRectangleDistance[] =
    "distance($self, other)\n--\n\n"
    "The Euclidean distance in points between the centres of the two rectangles.\n";
const char kWithCoords[] =
    "with_coords($self, *, top=None, left=None, bottom=None, right=None)\n--\n\n"
    "A new Rectangle with the given edges replaced (keyword-only); None keeps an\n"
    "edge.\n";
const char kWithTop[] = "with_top($self, top)\n--\n\nA new Rectangle with top replaced.\n";
const char kWithLeft[] = "with_left($self, left)\n--\n\nA new Rectangle with left replaced.\n";
const char kWithBottom[] =
    "with_bottom($self, bottom)\n--\n\nA new Rectangle with bottom replaced.\n";
const char kWithRight[] = "with_right($self, right)\n--\n\nA new Rectangle with right replaced.\n";
const char kWithMargin[] =
    "with_margin($self, *, top=0.0, bottom=0.0, left=0.0, right=0.0)\n--\n\n"
    "A new Rectangle grown by the margins in points (keyword-only): top moves up,\n"
    "bottom down, left to the left, right to the right. Negative margins shrink it.\n";
const char kExpand[] =
    "expand($self, rectangles, directions, maximum_bounds)\n--\n\n"
    "Grows this rectangle in the given directions (a sequence of \"up\", \"down\",\n"
    "\"left\", \"right\") until it meets one of rectangles (the obstacles) or the\n"
    "edges of maximum_bounds, and returns the result as a new Rectangle. With both\n"
    "a vertical and a horizontal direction, both orders are tried and the larger\n"
    "result wins. Raises ValueError for an unknown direction, no direction, or\n"
    "bounds that do not contain this rectangle.\n";
const char kGetCenter[] =
    "get_center($self)\n--\n\nThe centre as a tuple (x, y) of floats, in points.\n";
const char kOverlapPercentage[] =
    "overlap_percentage($self, other)\n--\n\n"
    "The fraction (0..1, not a percentage) of this rectangle's area that other\n"
    "covers; 0 for an empty rectangle.\n";
const char kOverlapsHorizontally[] =
    "overlaps_horizontally($self, other)\n--\n\n"
    "Whether the x-ranges of the two rectangles share more than an edge.\n";
const char kContainsLeftSide[] =
    "contains_left_side($self, other)\n--\n\n"
    "Whether other's top, left and bottom edges lie within this rectangle (with a\n"
    "tolerance of 0.2 points); the right edge is not tested.\n";
const char kOverlaps[] =
    "overlaps($self, other, pct=0.0)\n--\n\n"
    "Whether the two overlap (touching edges do not count) and other covers at\n"
    "least the fraction pct (0..1) of this rectangle's area.\n";
const char kValidate[] =
    "validate($self)\n--\n\nWhether the rectangle has a positive width and height.\n";
const char kOverlapsWithMargins[] =
    "overlaps_with_margins($self, other, top=0.0, bottom=0.0, left=0.0, right=0.0)\n--\n\n"
    "Whether other overlaps this rectangle grown by the margins in points. Note the\n"
    "positional order: top, bottom, left, right.\n";
const char kVerticalOverlap[] =
    "vertical_overlap($self, other, threshold)\n--\n\n"
    "Whether other's y-range covers more than the fraction threshold (0..1) of this\n"
    "rectangle's height: the test for two blocks being on one line.\n";
const char kCorner[] =
    "corner($self, left_right, top_bottom)\n--\n\n"
    "The corner named by left_right (\"left\" or \"right\") and top_bottom (\"top\"\n"
    "or \"bottom\") as a Point. Raises ValueError for another name.\n";

const char kPoint[] =
    "A point (x, y) in document coordinates (points, y downwards), made by\n"
    "Rectangle.corner.";
const char kPointDistance[] =
    "distance($self, other)\n--\n\nThe Euclidean distance in points to the Point other.\n";

const char kTextBlock[] =
    "TextBlock(rect, text)\n--\n\n"
    "A word-level block of text: its text, its Rectangle in document coordinates\n"
    "(points, y downwards, pages stacked), its page_index and its characters\n"
    "(chars, a list of TextChar). Blocks made from Python have page 0 and no\n"
    "characters. Blocks compare equal when their rectangles and texts are equal.\n";
const char kTextChar[] =
    "One character of a block with its box in document coordinates (points, y\n"
    "downwards).";
const char kDocumentDiagnostics[] =
    "What extraction noticed about a document: large_image_pages (pages dominated\n"
    "by images, such as scans without a text layer), large_image_presence, and\n"
    "obfuscated_text_present (Type 3 fonts whose glyph names suggest that the shown\n"
    "text is not the real text).";

const char kReduce[] = "__reduce__($self)\n--\n\nSupport for pickle.\n";
const char kSetState[] = "__setstate__($self, state)\n--\n\nSupport for pickle.\n";

#undef TRESSA_COORDINATES
#undef TRESSA_THREAD_RULE
#undef TRESSA_REGEX_DIALECT

}  // namespace tressa::py::doc
