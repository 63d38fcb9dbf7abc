/*
 * Holds the Python bindings' docstrings as constant character arrays, each joined at compile time
 * from adjacent string literals. A method or constructor docstring begins with a TRESSA_SIG_ macro
 * from api_signatures.h. That macro must expand to a string literal for the joining to compile,
 * and it supplies the text signature line that the method tables expect first. Attribute and class
 * docstrings with no call signature carry no such prefix. Paragraphs that several docstrings
 * repeat are macros defined once here and undefined at the end, so one change of wording reaches
 * every docstring that includes them.
 */
#include "py/docstrings.h"

#include "py/api_signatures.h"

namespace tressa::py::doc {

// Paragraphs shared by several docstrings.
#define TRESSA_COORDINATES                                                           \
  "Coordinates are document coordinates in PDF points (1/72 inch): the pages are\n"  \
  "stacked downwards in page order without gaps, x grows to the right and y grows\n" \
  "downwards, so a rectangle's top is its smaller y. Page i spans x from 0 to its\n" \
  "displayed width and y from the sum of the heights of the pages before it; see\n"  \
  "page_rects. Rectangle takes (top, left, bottom, right), not (x0, y0, x1, y1).\n"

// Used only in the TextBlockIndex class docstring. Like the other shared paragraphs it ends in a
// single newline, so a piece that follows it must start with "\n" to leave a blank line between
// paragraphs.
#define TRESSA_THREAD_RULE                                                             \
  "Thread rule: an index belongs to the thread that created it (an unpickled one to\n" \
  "the first thread that uses it); any use from another thread raises RuntimeError,\n" \
  "except pickling. Create the index in the thread that uses it, or pickle it to\n"    \
  "hand it to another thread or process: any thread may pickle it, so it can go\n"     \
  "through multiprocessing.Pool.map and ProcessPoolExecutor.map either way.\n"

// Backslashes are doubled so that the docstring shows \d, \w, \s and \b literally; with a single
// backslash the C++ literal would read \b as a backspace. The closing sentences on line and block
// separators describe the same text as kIndexText and kPageText, so the three must change
// together.
#define TRESSA_REGEX_DIALECT                                                          \
  "The pattern uses RE2 syntax: linear-time matching, leftmost-first alternation,\n"  \
  "no look-around, no backreferences, no possessive quantifiers and no atomic\n"      \
  "groups; a pattern using one raises ValueError naming it. Matching is\n"            \
  "case-insensitive unless the pattern turns it off with (?-i). \\d, \\w and \\s\n"   \
  "are Unicode classes, and \\b and \\B test Unicode word characters (those of\n"     \
  "\\w: letters, marks, digits, connector punctuation).\n"                            \
  "^ and $ match only at the start and end of a page's text; use (?m) to make them\n" \
  "match at line starts and ends. A page's text lists its lines top to bottom,\n"     \
  "separated by \"\\n\", and the blocks of a line left to right, separated by one\n"  \
  "space, as the page is displayed; see the text attribute.\n"

// Joined so that paragraphs are separated by one blank line. The constructor's own text ends in
// "\n\n", TRESSA_COORDINATES ends in one newline, the "\n" after it adds the blank line before
// TRESSA_THREAD_RULE, and the pickle paragraph opens with its own "\n" for the same reason.
const char kTextBlockIndex[] = TRESSA_SIG_TEXT_BLOCK_INDEX
    "The text of one PDF document as word-level blocks with character boxes, and\n"
    "an R-tree over them for the queries.\n\n"
    "obj is the document: bytes (read in place, without a copy), another bytes-like\n"
    "object or sequence of integers 0..255 (copied once), a str path or an\n"
    "os.PathLike. password (str or bytes-like) opens an encrypted document.\n"
    "concurrency is \"on\" (pages are extracted on worker threads), \"off\" (on the\n"
    "calling thread only) or \"auto\". The interpreter lock is released while the\n"
    "document is parsed and extracted, so other Python threads keep running.\n\n"
    "Raises PasswordError (a ValueError) for a missing or wrong password,\n"
    "UnsupportedEncryptionError (a RuntimeError) for an unsupported encryption,\n"
    "NotPdfError (a ValueError) for input that is not a PDF or has no page,\n"
    "ValueError for a malformed encryption dictionary, OSError when a path cannot\n"
    "be read, TypeError for a source of no accepted kind. Damaged files are not\n"
    "an error: what can be recovered is extracted.\n\n" TRESSA_COORDINATES "\n" TRESSA_THREAD_RULE
    "\nA TextBlockIndex pickles to a compact form of its blocks, characters, styles,\n"
    "page rectangles and diagnostics (not the PDF itself).\n";

// Documents only the path form of the source, while kTextBlockIndex and kOpen also describe bytes.
// For password and concurrency it refers to the constructor docstring, so changes to that wording
// apply here as well.
const char kFromPath[] = TRESSA_SIG_TEXT_BLOCK_INDEX_FROM_PATH
    "Opens the document at path (a str or os.PathLike), reading the whole file.\n"
    "password and concurrency are as for the constructor. Raises OSError\n"
    "\"failed to read {path}: ...\" when the file cannot be read.\n";

// The only docstring that describes ocr_layer. Its rules for render mode 3 (kept) and render mode
// 7 (left out) appear nowhere else in this file.
const char kOpen[] = TRESSA_SIG_TEXT_BLOCK_INDEX_OPEN
    "Opens a document: source is bytes (read in place), another bytes-like object\n"
    "(copied once), a str path or an os.PathLike. password and concurrency are as\n"
    "for the constructor, given by keyword.\n\n"
    "ocr_layer=True also keeps text drawn in render mode 3 (neither filled nor\n"
    "stroked): the invisible text layer that OCR tools put over scanned pages, so\n"
    "that a searchable scan gives its words, and text that a later image covers\n"
    "(some OCR tools draw the recognised text under the scan). That text is judged\n"
    "like visible text otherwise: clipped-away, near-white, fully transparent,\n"
    "render mode 7 (clip only) text and text under a later opaque fill stay out.\n"
    "By default such text is left out, as by the constructor.\n";

// By the stated rule, take a 20 by 10 point block (area 200) of which rect covers 80 square
// points. Its covered fraction is 0.4, so it is returned for overlap 0.4 or less but not for 0.5.
// Overlap 0 admits any block that merely touches rect.
const char kSearch[] = TRESSA_SIG_TEXT_BLOCK_INDEX_SEARCH
    "The blocks of which rect covers at least the fraction overlap of their own\n"
    "area. overlap is a float from 0 to 1 (clamped): 0 returns every block that\n"
    "touches rect, 1 only blocks lying entirely inside it, 0.5 blocks at least half\n"
    "inside. rect is in document coordinates (points, y downwards, pages stacked).\n"
    "Each block is returned as the same TextBlock object every time.\n";

// The error paragraph ends in "\n\n" before the dialect paragraph, and the caching paragraph opens
// with "\n" after it, leaving a blank line on each side of the shared text. The literal is split
// mid-sentence, and adjacent literals join with no space added, so the first piece keeps its
// trailing space before "refuses".
const char kSearchRegex[] = TRESSA_SIG_TEXT_BLOCK_INDEX_SEARCH_REGEX
    "The blocks that the matches of pattern touch, in page and reading order. A\n"
    "match within one block returns that block; a match running over several blocks\n"
    "(across words or lines) returns one merged TextBlock: the texts joined with a\n"
    "space, the union of the rectangles, the characters of all of them. Raises\n"
    "ValueError \"invalid regex pattern: ...\" for a pattern the engine "
    "refuses.\n\n" TRESSA_REGEX_DIALECT
    "\nResults are cached per pattern (the last 128 patterns). On a large document the\n"
    "interpreter lock is released while the pattern runs.\n";

// The parenthetical on empty matches marks a difference from matches, whose docstring says empty
// matches are left out. The docstring ends with the dialect paragraph and so ends in its single
// newline.
const char kHasRegex[] = TRESSA_SIG_TEXT_BLOCK_INDEX_HAS_REGEX
    "Whether pattern matches anywhere in the document's text (an empty match counts\n"
    "on a pattern not searched before). Stops at the first page with a match.\n"
    "Raises ValueError for an invalid pattern.\n\n" TRESSA_REGEX_DIALECT;

// Contrasts itself with search_regex by example. For "total" inside the block "Subtotal",
// search_regex returns the whole block, while this returns only the five characters from the "t"
// at offset 3 of the block to its end.
const char kMatches[] = TRESSA_SIG_TEXT_BLOCK_INDEX_MATCHES
    "Every match of pattern in the document's text, exactly, as a list of\n"
    "TextMatch in page and text order: the matched characters (text), their\n"
    "offsets in characters in the text attribute (start, end), the capture groups\n"
    "(group, groups), the page, one Rectangle per line covering only the matched\n"
    "characters (rects), the characters (chars) and the blocks the match touches.\n"
    "Unlike search_regex, \"total\" in \"Subtotal\" gives just the five characters.\n"
    "Empty matches and matches of the separators between blocks alone are left\n"
    "out. case_sensitive=True starts the pattern case-sensitive (its own flags such\n"
    "as (?i) still apply). Raises ValueError \"invalid regex pattern: ...\" for a\n"
    "pattern the engine refuses. Nothing is cached; on a large document the\n"
    "interpreter lock is released while the pattern runs.\n\n" TRESSA_REGEX_DIALECT;

// Worked example of the stated guidance: for 12-point text a third of the font size is 4 points,
// so merge_threshold near 4 joins the words of a phrase. A few points more also joins table cells,
// and 0 turns merging off entirely.
const char kScoped[] = TRESSA_SIG_TEXT_BLOCK_INDEX_SCOPED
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

// Each block is cut into at most three pieces: before, match and after. Because the text ties each
// piece's rectangle to its characters, this is the regex docstring that also raises for an index
// without character boxes.
const char kSplit[] = TRESSA_SIG_TEXT_BLOCK_INDEX_SPLIT
    "A new, independent TextBlockIndex in which every block (or, with the\n"
    "Rectangle boundaries, every block lying entirely inside it) is cut around the\n"
    "first non-empty match of pattern in its text: the text before the match, the\n"
    "match (capture group 1 when it took part) and the text after it, each with the\n"
    "rectangle of its characters. Raises ValueError for an invalid pattern and for\n"
    "an index without character boxes.\n\n" TRESSA_REGEX_DIALECT;

// Used by kPageText and kPageBlocks only, so both describe one ordering. It is undefined with the
// other shared paragraphs at the end.
#define TRESSA_READING_ORDER                                                         \
  "Reading order: the page's lines (clustered as for the text attribute) are cut\n"  \
  "into columns at gutters, vertical bands that no text crosses over most of the\n"  \
  "page and that have at least three lines of running text (three or more words\n"   \
  "at the median) on each side. Each column is read top to bottom before the next\n" \
  "one; a line that crosses a gutter (a heading or title over several columns, a\n"  \
  "footer) stays where it is and ends the column runs above it. A page without\n"    \
  "gutters reads line by line, as in text. Narrow runs such as table cells, list\n"  \
  "numbers and form labels do not make columns.\n"

// With the final "\n", a page with the lines a and b gives "a\nb\n", while a page without text
// gives "" and not "\n". The literal is broken before len(page_rects) with the space kept at the
// end of the first piece.
const char kPageText[] = TRESSA_SIG_TEXT_BLOCK_INDEX_PAGE_TEXT
    "The text of page page_index (0-based) in reading order: lines joined by \"\\n\"\n"
    "(the blocks of a line joined by a space) and a final \"\\n\"; the empty string\n"
    "for a page without text. On a single-column page this is the page's part of\n"
    "the text attribute. Raises IndexError unless 0 <= page_index < "
    "len(page_rects).\n\n" TRESSA_READING_ORDER;

// Ties the order of the returned blocks to page_text, so a change to the reading-order promise in
// either docstring must be made in both.
const char kPageBlocks[] = TRESSA_SIG_TEXT_BLOCK_INDEX_PAGE_BLOCKS
    "The blocks of page page_index (0-based) in reading order, the order of\n"
    "page_text, as the same TextBlock objects that the queries return. Raises\n"
    "IndexError unless 0 <= page_index < len(page_rects).\n\n" TRESSA_READING_ORDER;

// By the stated rule, with two pages 792 points high, a rect from y 780 to 820 has its vertical
// centre at 800, inside the second page's 792 to 1584, so page 1 is returned. A centre exactly at
// 792 lies on the boundary and also gives page 1, the lower page.
const char kToPageSpace[] = TRESSA_SIG_TEXT_BLOCK_INDEX_TO_PAGE_SPACE
    "Converts rect from document coordinates to the coordinates of the page it lies\n"
    "on, returning (page_index, Rectangle). Page coordinates are points from the\n"
    "top-left corner of the displayed page (after its rotation), y downwards; the\n"
    "page is the one whose vertical extent holds rect's vertical centre (on a\n"
    "boundary, the lower page). Raises ValueError when no page holds it. The\n"
    "reverse is to_document_space.\n";

// The reverse of kToPageSpace: on the second of two 792-point pages, a page-space top of 8 becomes
// a document top of 800.
const char kToDocumentSpace[] = TRESSA_SIG_TEXT_BLOCK_INDEX_TO_DOCUMENT_SPACE
    "Converts rect from the coordinates of page page_index (points from the\n"
    "top-left corner of the displayed page, y downwards) to document coordinates,\n"
    "where the pages are stacked downwards: the reverse of to_page_space. Raises\n"
    "IndexError unless 0 <= page_index < len(page_rects).\n";

// Column order is part of the promise: page, the four edges, text, then the style columns, with
// block placed first when chars=True. By the page-coordinates rule, a box at document top 800 on
// the second of two 792-point pages gets top 8.
const char kToArrow[] = TRESSA_SIG_TEXT_BLOCK_INDEX_TO_ARROW
    "The blocks as a pyarrow.Table, one row per block in the order of text_blocks,\n"
    "with the columns page (int64, 0-based page index), top, left, bottom, right\n"
    "(float64, in points; see coordinates), text (string) and the style columns\n"
    "font_name (dictionary of strings), font_size, color_r, color_g, color_b\n"
    "(float64) and bold, italic (bool). With chars=True, one row per\n"
    "character instead, block by block, with the column block (int64, the\n"
    "position of the character's block in text_blocks) first and the character\n"
    "in text. Style columns are null where the style is unknown, the colour\n"
    "columns also where the colour is. The columns are filled in native buffers\n"
    "and handed to pyarrow without a Python object per row.\n\n"
    "coordinates (keyword-only) is \"document\" (the default: document coordinates,\n"
    "pages stacked downwards) or \"page\": each box in points from the top-left\n"
    "corner of its page (the page of the page column), y downwards, as\n"
    "to_page_space gives it and as the command line writes it.\n\n"
    "Needs pyarrow (pip install 'tressa[arrow]'); raises ImportError without it.\n"
    "Raises ValueError for chars=True on an index without character boxes and for\n"
    "another coordinates value.\n";

// Describes itself as to_arrow followed by pyarrow's to_pandas, so its columns, arguments and
// ValueErrors are those of kToArrow, with pandas added to the ImportError condition.
const char kToPandas[] = TRESSA_SIG_TEXT_BLOCK_INDEX_TO_PANDAS
    "to_arrow(chars, coordinates=coordinates).to_pandas(): a pandas.DataFrame with\n"
    "the same columns. Needs pyarrow and pandas (pip install 'tressa[pandas]');\n"
    "raises ImportError without them.\n";

// An attribute docstring with no signature prefix and no trailing newline, unlike the method
// docstrings. Its line and page format is the one that TRESSA_REGEX_DIALECT and kPageText also
// describe.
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
// Worked example of page stacking: for pages 792 and 612 points high, the first spans y 0 to 792
// and the second y 792 to 1404.
const char kIndexPageRects[] =
    "One Rectangle per page in page order, in document coordinates: page i starts\n"
    "at the bottom of page i - 1. New Rectangles on every read.";
const char kIndexDiagnostics[] =
    "Pages dominated by large images and whether obfuscated text (Type 3 fonts with\n"
    "made-up glyph names) was found. A new DocumentDiagnostics on every read.";

// Worked conversion from the stated rule: a box (x0, y0, x1, y1) = (10, 20, 110, 220) becomes
// Rectangle(20, 10, 220, 110). By the equality rule, Rectangle(0.0, 0, 1, 1) equals
// Rectangle(-0.0, 0, 1, 1), and both hash alike.
const char kRectangle[] = TRESSA_SIG_RECTANGLE
    "A rectangle in document coordinates: PDF points, y grows downwards, so top is\n"
    "normally the smaller y. Note the order: top, left, bottom, right, not the\n"
    "x0, y0, x1, y1 of other libraries; to convert a box (x0, y0, x1, y1) write\n"
    "Rectangle(y0, x0, y1, x1). Edges given in either order are read as their\n"
    "extents by the queries, width, height and area.\n\n"
    "A Rectangle is immutable: setting top, left, bottom or right raises\n"
    "AttributeError; with_top(...), with_coords(...) and the other with_ methods\n"
    "return changed copies. Rectangles compare equal by value and hash by value,\n"
    "so they can be set members and dict keys (0.0 and -0.0 are equal; a rectangle\n"
    "with a NaN edge equals nothing, not even itself, like a NaN float). Iterating\n"
    "gives top, left, bottom, right, so top, left, bottom, right = rect unpacks it;\n"
    "as_tuple() gives them as a tuple.\n";

const char kRectangleDistance[] = TRESSA_SIG_RECTANGLE_DISTANCE
    "The Euclidean distance in points between the centres of the two rectangles.\n";
const char kAsTuple[] = TRESSA_SIG_RECTANGLE_AS_TUPLE
    "The four edges as a tuple (top, left, bottom, right) of floats.\n";
// Worked example: left 50 and right 10 give a width of 40. With left NaN and right 10, the NaN
// counts as 10 and the width is 0.
const char kWidth[] =
    "The horizontal extent in points: max(left, right) - min(left, right) (an edge\n"
    "that is NaN counts as the other one).";
// The same rule vertically: top 30 and bottom 5 give a height of 25, whichever edge is larger.
const char kHeight[] =
    "The vertical extent in points: max(top, bottom) - min(top, bottom) (an edge\n"
    "that is NaN counts as the other one).";
// A rectangle 40 wide and 25 high has an area of 1000. A NaN edge makes width or height 0 by the
// rules above, and so the area 0.
const char kArea[] = "width * height, in square points.";
const char kEdge[] =
    "An edge in points; read-only (with_top(...) and the like make a changed copy).";
// Because None keeps an edge, with_coords(top=5) changes top alone, and with_coords() with no
// arguments gives an equal copy.
const char kWithCoords[] = TRESSA_SIG_RECTANGLE_WITH_COORDS
    "A new Rectangle with the given edges replaced (keyword-only); None keeps an\n"
    "edge.\n";
const char kWithTop[] = TRESSA_SIG_RECTANGLE_WITH_TOP "A new Rectangle with top replaced.\n";
const char kWithLeft[] = TRESSA_SIG_RECTANGLE_WITH_LEFT "A new Rectangle with left replaced.\n";
const char kWithBottom[] =
    TRESSA_SIG_RECTANGLE_WITH_BOTTOM "A new Rectangle with bottom replaced.\n";
const char kWithRight[] = TRESSA_SIG_RECTANGLE_WITH_RIGHT "A new Rectangle with right replaced.\n";
// Worked example: margins of 2 on Rectangle(10, 20, 30, 40) give (8, 18, 32, 42), and margins of
// -2 give (12, 22, 28, 38), since top and left shrink while bottom and right grow.
const char kWithMargin[] = TRESSA_SIG_RECTANGLE_WITH_MARGIN
    "A new Rectangle grown by the margins in points (keyword-only): top moves up,\n"
    "bottom down, left to the left, right to the right. Negative margins shrink it.\n";
// With "up" and "left" both given, growth is tried up then left and left then up, and the larger
// rectangle is returned. An empty sequence of directions raises ValueError.
const char kExpand[] = TRESSA_SIG_RECTANGLE_EXPAND
    "Grows this rectangle in the given directions (a sequence of \"up\", \"down\",\n"
    "\"left\", \"right\") until it meets one of rectangles (the obstacles) or the\n"
    "edges of maximum_bounds, and returns the result as a new Rectangle. With both\n"
    "a vertical and a horizontal direction, both orders are tried and the larger\n"
    "result wins. Raises ValueError for an unknown direction, no direction, or\n"
    "bounds that do not contain this rectangle.\n";
const char kGetCenter[] =
    TRESSA_SIG_RECTANGLE_GET_CENTER "The centre as a tuple (x, y) of floats, in points.\n";
// Worked example: if other covers a 5 by 10 strip of a 10 by 10 rectangle, the result is 0.5, not
// 50. A rectangle of zero area gives 0 rather than dividing by zero.
const char kOverlapPercentage[] = TRESSA_SIG_RECTANGLE_OVERLAP_PERCENTAGE
    "The fraction (0..1, not a percentage) of this rectangle's area that other\n"
    "covers; 0 for an empty rectangle.\n";
const char kOverlapsHorizontally[] = TRESSA_SIG_RECTANGLE_OVERLAPS_HORIZONTALLY
    "Whether the x-ranges of the two rectangles share more than an edge.\n";
// The right edge is excluded from the test, so other may extend any distance to the right. Its
// other three edges may lie up to 0.2 points outside this rectangle.
const char kContainsLeftSide[] = TRESSA_SIG_RECTANGLE_CONTAINS_LEFT_SIDE
    "Whether other's top, left and bottom edges lie within this rectangle (with a\n"
    "tolerance of 0.2 points); the right edge is not tested.\n";
// Touching edges do not count, so two rectangles that share only the line x = 10 never overlap,
// even with pct 0.
const char kOverlaps[] = TRESSA_SIG_RECTANGLE_OVERLAPS
    "Whether the two overlap (touching edges do not count) and other covers at\n"
    "least the fraction pct (0..1) of this rectangle's area.\n";
const char kValidate[] =
    TRESSA_SIG_RECTANGLE_VALIDATE "Whether the rectangle has a positive width and height.\n";
// The margin order top, bottom, left, right differs from the Rectangle constructor's top, left,
// bottom, right. Positional calls must follow this signature, not the constructor's.
const char kOverlapsWithMargins[] = TRESSA_SIG_RECTANGLE_OVERLAPS_WITH_MARGINS
    "Whether other overlaps this rectangle grown by the margins in points. Note the\n"
    "positional order: top, bottom, left, right.\n";
// Worked example: this rectangle spans y 0 to 10 and other spans y 4 to 12, covering 6 of 10. That
// passes threshold 0.5 but not 0.6, since the test is strictly more than.
const char kVerticalOverlap[] = TRESSA_SIG_RECTANGLE_VERTICAL_OVERLAP
    "Whether other's y-range covers more than the fraction threshold (0..1) of this\n"
    "rectangle's height: the test for two blocks being on one line.\n";
const char kCorner[] = TRESSA_SIG_RECTANGLE_CORNER
    "The corner named by left_right (\"left\" or \"right\") and top_bottom (\"top\"\n"
    "or \"bottom\") as a Point. Raises ValueError for another name.\n";

const char kPoint[] =
    "A point (x, y) in document coordinates (points, y downwards), made by\n"
    "Rectangle.corner.";
const char kPointDistance[] =
    TRESSA_SIG_POINT_DISTANCE "The Euclidean distance in points to the Point other.\n";

// Equality rests on rectangle and text alone, so characters, style and page_index do not enter it.
// Blocks made from Python are documented with page 0 and no characters.
const char kTextBlock[] = TRESSA_SIG_TEXT_BLOCK
    "A word-level block of text: its text, its Rectangle in document coordinates\n"
    "(points, y downwards, pages stacked), its page_index, its characters\n"
    "(chars, a list of TextChar) and the style of its first character (font_name,\n"
    "font_size, color, bold, italic). Blocks made from Python have page 0, no\n"
    "characters and no style. Blocks compare equal when their rectangles and\n"
    "texts are equal.\n";
const char kTextChar[] =
    "One character of a block with its box in document coordinates (points, y\n"
    "downwards) and its style: font_name, font_size, color, bold, italic.";
// "" (a font without a name) is kept apart from None (an unknown style), so callers can tell the
// two cases apart.
const char kFontName[] =
    "The name of the font the text is shown in, without a subset prefix such as\n"
    "\"ABCDEF+\" (\"Helvetica-Bold\"); \"\" for a font without a name, None when the\n"
    "style is unknown.";
// With rounding to 1/100, a computed size of 11.996 points is reported as 12.0.
const char kFontSize[] =
    "The size of the text on the page in points: the font size scaled by the text\n"
    "and page matrices, rounded to 1/100; None when the style is unknown.";
const char kColor[] =
    "The fill colour as (red, green, blue), each 0..1 (gray and CMYK converted);\n"
    "None when unknown, e.g. text filled with a pattern or a separation colour.";
// The weight test is inclusive: FontWeight 600 counts as bold and 500 does not, unless the flag or
// the name says otherwise.
const char kBold[] =
    "Whether the font is bold: its descriptor's ForceBold flag or a FontWeight of\n"
    "600 and more, or its name (\"Bold\", \"Semibold\", \"Black\", \"Heavy\").";
const char kItalic[] =
    "Whether the font is italic: its descriptor's Italic flag or a slanted\n"
    "ItalicAngle, or its name (\"Italic\", \"Oblique\", \"It\").";
const char kDocumentDiagnostics[] =
    "What extraction noticed about a document: large_image_pages (pages dominated\n"
    "by images, such as scans without a text layer), large_image_presence, and\n"
    "obfuscated_text_present (Type 3 fonts whose glyph names suggest that the shown\n"
    "text is not the real text).";

const char kTextMatch[] =
    "One exact match of a pattern in a TextBlockIndex's text, made by\n"
    "TextBlockIndex.matches: the matched characters (text), their offsets in\n"
    "characters in the index's text (start, end), the capture groups (group,\n"
    "groups), the page_index, one Rectangle per line covering only the matched\n"
    "characters (rects, in document coordinates: points, y downwards, pages\n"
    "stacked), the matched characters (chars) and the blocks the match touches\n"
    "(blocks, in text order).";
// Worked example: if the text begins "Subtotal" and the pattern is total, then start 3 and end 8
// give index.text[3:8] == "total".
const char kTextMatchText[] = "Exactly the matched characters (index.text[start:end]).";
const char kTextMatchStart[] = "The offset in characters of the match's start in the index's text.";
// End is exclusive, so end - start is the match's length in characters, 5 in the "Subtotal"
// example.
const char kTextMatchEnd[] = "The offset in characters just after the match in the index's text.";
// A match that runs over two lines gives two Rectangles in line order, each spanning only its own
// line's matched characters.
const char kTextMatchRects[] =
    "One Rectangle per line the match reaches, spanning the boxes of the matched\n"
    "characters on that line, in line order. A block whose characters cannot be\n"
    "told apart lends its whole rectangle. New Rectangles on every read.";
const char kTextMatchChars[] =
    "The matched characters as TextChar, in text order; a new list on every read.";
const char kTextMatchBlocks[] =
    "The blocks the match touches, in text order, as the same TextBlock objects that\n"
    "the index's queries return; a new list on every read.";
// group(0) and group() with its default refer to the whole match, as does group("year") only when
// the pattern names a group year; an unknown name or number raises IndexError.
const char kTextMatchGroup[] = TRESSA_SIG_TEXT_MATCH_GROUP
    "The text of capture group group, a number (0: the whole match) or the name of\n"
    "a named group (?P<name>...); None when the group took no part in the match.\n"
    "Raises IndexError \"no such group\" for a group the pattern does not have.\n";
// Counting starts at group 1, so a pattern without capture groups gives an empty tuple.
const char kTextMatchGroups[] = TRESSA_SIG_TEXT_MATCH_GROUPS
    "The texts of all capture groups from 1 on, as a tuple; None for a group that\n"
    "took no part in the match.\n";

// The pickle docstrings share one sentence; only their signature prefixes differ.
const char kReduce[] = TRESSA_SIG_REDUCE "Support for pickle.\n";
const char kSetState[] = TRESSA_SIG_SET_STATE "Support for pickle.\n";

#undef TRESSA_COORDINATES
#undef TRESSA_THREAD_RULE
#undef TRESSA_REGEX_DIALECT
#undef TRESSA_READING_ORDER

}  // namespace tressa::py::doc
