// The docstrings of the Python classes and methods. Those of callables start
// with their text signature line and its "--" line from api_signatures.h
// (generated from the API table), which CPython turns into
// __text_signature__ (and so inspect.signature), followed by what help()
// shows.
#ifndef TRESSA_PY_DOCSTRINGS_H_
#define TRESSA_PY_DOCSTRINGS_H_

namespace tressa::py::doc {

// The declarations from kTextBlockIndex through kIndexDiagnostics are arrays of unknown bound, so
// their length is not known from this header and users treat them as NUL-terminated C strings
// handed to the binding calls.
extern const char kTextBlockIndex[];
extern const char kFromPath[];
extern const char kOpen[];
extern const char kSearch[];
extern const char kSearchRegex[];
extern const char kHasRegex[];
extern const char kMatches[];
extern const char kScoped[];
extern const char kSplit[];
extern const char kPageText[];
extern const char kPageBlocks[];
extern const char kToPageSpace[];
extern const char kToDocumentSpace[];
extern const char kToArrow[];
extern const char kToPandas[];
extern const char kIndexText[];
extern const char kIndexTextBlocks[];
extern const char kIndexDocRect[];
extern const char kIndexPageRects[];
extern const char kIndexDiagnostics[];

// geometry_classes.cc passes kRectangle through kCorner to the Rectangle binding. kEdge serves all
// four edge properties top, left, bottom and right, so its text has to fit each of them.
extern const char kRectangle[];
extern const char kRectangleDistance[];
extern const char kAsTuple[];
extern const char kWidth[];
extern const char kHeight[];
extern const char kArea[];
extern const char kEdge[];
extern const char kWithCoords[];
extern const char kWithTop[];
extern const char kWithLeft[];
extern const char kWithBottom[];
extern const char kWithRight[];
extern const char kWithMargin[];
extern const char kExpand[];
extern const char kGetCenter[];
extern const char kOverlapPercentage[];
extern const char kOverlapsHorizontally[];
extern const char kContainsLeftSide[];
extern const char kOverlaps[];
extern const char kValidate[];
extern const char kOverlapsWithMargins[];
extern const char kVerticalOverlap[];
extern const char kCorner[];

// kPoint documents the Point class and kPointDistance its distance method in geometry_classes.cc.
extern const char kPoint[];
extern const char kPointDistance[];

extern const char kTextBlock[];
extern const char kTextChar[];
extern const char kFontName[];
extern const char kFontSize[];
extern const char kColor[];
extern const char kBold[];
extern const char kItalic[];
extern const char kDocumentDiagnostics[];

extern const char kTextMatch[];
extern const char kTextMatchText[];
extern const char kTextMatchStart[];
extern const char kTextMatchEnd[];
extern const char kTextMatchRects[];
extern const char kTextMatchChars[];
extern const char kTextMatchBlocks[];
extern const char kTextMatchGroup[];
extern const char kTextMatchGroups[];

// kReduce is shared by the __reduce__ of both Rectangle and Point, and kSetState by Point's
// __setstate__, so their text has to suit every class that uses them.
extern const char kReduce[];
extern const char kSetState[];

}  // namespace tressa::py::doc

#endif  // TRESSA_PY_DOCSTRINGS_H_
