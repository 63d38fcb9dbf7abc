#include "parser/parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "parser/decode_budget.h"
#include "parser/document_decryption.h"
#include "parser/object_streams.h"

namespace tressa::parser {
namespace {

using model::Object;
using tokenizer::KeywordKind;
using tokenizer::Token;

constexpr size_t kNearbyKeywordWindow = 256;

// Inserts an indirect object; the first cross-reference stream becomes the
// trailer when there is none yet.
void store_object(PdfDoc& doc, model::ObjectId id, Object object) {
  if (!doc.trailer) {
    if (const auto* stream = object.as_stream()) {
      const Object* type = stream->dict.find("Type");
      if (type && type->is_name("XRef")) doc.trailer = Object(stream->dict);
    }
  }
  doc.objects.insert_or_assign(id, std::move(object));
}

// A later trailer replaces an earlier one, except that a dictionary keeps the
// entries of an earlier dictionary trailer that it does not repeat. The main
// trailer at the end of a linearized file usually holds only /Size and /ID;
// the first-page trailer carries /Root and /Encrypt, and dropping those would
// leave an encrypted document undecrypted.
void set_trailer(PdfDoc& doc, Object trailer) {
  auto* newer = trailer.get_if<model::Dictionary>();
  auto* older = doc.trailer ? doc.trailer->get_if<model::Dictionary>() : nullptr;
  if (newer && older) {
    for (auto& [key, value] : older->entries) newer->entries.try_emplace(key, std::move(value));
  }
  doc.trailer = std::move(trailer);
}

// Whether the first pass found the document catalog: the trailer's /Root is
// a dictionary or refers to an object that was read, or some dictionary has
// /Type /Catalog. A /Root whose object is missing does not count: that object
// is hidden by damage (for example inside a comment that a lone CR did not
// end), and the recovery pass is what finds it.
bool has_catalog(const PdfDoc& doc) {
  const auto* trailer = doc.trailer ? doc.trailer->as_dict() : nullptr;
  if (const Object* root = trailer ? trailer->find("Root") : nullptr) {
    const auto* ref = root->as_reference();
    if (ref ? doc.objects.count(ref->id()) > 0 : root->as_dict() != nullptr) return true;
  }
  for (const auto& [id, object] : doc.objects) {
    const auto* dict = object.as_dict();
    if (!dict) continue;
    const Object* type = dict->find("Type");
    if (type && type->is_name("Catalog")) return true;
  }
  return false;
}

// The identifier of an object header, or nullopt when its number does not
// fit in 32 bits or its generation in 16 (negative ones included): the same
// headers the byte-level scan rejects.
std::optional<model::ObjectId> object_id_of(int64_t number, int64_t generation) {
  if (number < 0 || number > int64_t{UINT32_MAX} || generation < 0 ||
      generation > int64_t{UINT16_MAX}) {
    return std::nullopt;
  }
  return model::ObjectId{static_cast<uint32_t>(number), static_cast<uint16_t>(generation)};
}

}  // namespace

std::optional<int64_t> resolve_length_value(const Object& value, const ObjectMap& objects,
                                            int depth) {
  // Eight checks for an Integer from depth 0: seven references followed.
  if (depth > 7) return std::nullopt;
  return resolve_reference_chain(objects, value, 7 - depth).as_integer();
}

Parser::Parser(std::string_view bytes) : Parser(tokenizer::Lexer(bytes)) {}

Parser::Parser(tokenizer::Lexer lexer)
    : lexer_(std::move(lexer)), furthest_(lexer_.position()), own_index_{lexer_.bytes(), {}} {}

Parser::Parser(std::string_view bytes, size_t offset, LazyHeaderIndex* shared_index)
    : lexer_(bytes, offset),
      furthest_(lexer_.position()),
      own_index_{bytes, {}},
      shared_index_(shared_index) {}

// ---------------------------------------------------------------------------
// Tokens

void Parser::note_position() { furthest_ = std::max(furthest_, lexer_.position()); }

const Token* Parser::peek_nth(size_t n) {
  while (lookahead_.count <= n) {
    std::optional<Token> token = lexer_.next_token();
    note_position();
    if (!token) return nullptr;
    size_t slot = (lookahead_.head + lookahead_.count) % lookahead_.slots.size();
    lookahead_.slots[slot] = std::move(*token);
    lookahead_.ends[slot] = lexer_.position();
    ++lookahead_.count;
  }
  return &lookahead_.slots[(lookahead_.head + n) % lookahead_.slots.size()];
}

void Parser::pop_front() {
  consumed_ = lookahead_.ends[lookahead_.head];
  lookahead_.head = (lookahead_.head + 1) % lookahead_.slots.size();
  --lookahead_.count;
}

std::optional<Token> Parser::next_token() {
  if (lookahead_.count == 0) {
    std::optional<Token> token = lexer_.next_token();
    note_position();
    if (token) consumed_ = lexer_.position();
    return token;
  }
  Token token = std::move(lookahead_.slots[lookahead_.head]);
  pop_front();
  return token;
}

// ---------------------------------------------------------------------------
// Objects

std::optional<Object> Parser::parse_object(const ObjectMap& objects) {
  return parse_object_at(objects, 0);
}

std::optional<Object> Parser::parse_object_at(const ObjectMap& objects, int depth) {
  std::optional<Token> token = next_token();
  if (!token) return std::nullopt;
  Token::Value& value = token->value;
  if (auto* n = std::get_if<int64_t>(&value)) return parse_integer_or_reference(*n);
  if (auto* name = std::get_if<tokenizer::NameToken>(&value)) {
    return Object(model::Name{std::move(name->text)});
  }
  if (auto* real = std::get_if<double>(&value)) return Object(*real);
  if (auto* s = std::get_if<tokenizer::LiteralString>(&value)) {
    return Object(model::String{std::move(s->bytes)});
  }
  if (auto* s = std::get_if<tokenizer::HexString>(&value)) {
    return Object(model::String{std::move(s->bytes)});
  }
  if (auto* b = std::get_if<bool>(&value)) return Object(*b);
  if (std::holds_alternative<tokenizer::NullToken>(value)) return Object();
  bool array = std::holds_alternative<tokenizer::ArrayStart>(value);
  bool dict = std::holds_alternative<tokenizer::DictStart>(value);
  if (!array && !dict) return std::nullopt;  // keywords, ] and >>
  if (depth >= kMaxNestingDepth) {
    skip_nested_value();
    return std::nullopt;
  }
  if (array) return Object(parse_array(objects, depth));
  return parse_dictionary_or_stream(objects, depth);
}

std::optional<Object> Parser::parse_integer_or_reference(int64_t number) {
  const Token* generation = peek_nth(0);
  if (!generation || !generation->is<int64_t>()) return Object(number);
  const Token* r = peek_nth(1);
  if (!r || !r->is_keyword(KeywordKind::R)) return Object(number);
  int64_t gen = *peek_nth(0)->as_integer();
  pop_front();
  pop_front();
  return Object(model::Reference{static_cast<uint32_t>(number), static_cast<uint16_t>(gen)});
}

model::Array Parser::parse_array(const ObjectMap& objects, int depth) {
  model::Array array;
  while (true) {
    const Token* next = peek_token_ref();
    if (!next) {
      ran_out_ = true;
      break;
    }
    if (next->is<tokenizer::ArrayEnd>()) {
      pop_front();
      break;
    }
    if (auto element = parse_object_at(objects, depth + 1)) {
      array.push_back(std::move(*element));
    } else {
      next_token();  // a stray keyword or >> costs the following token too
    }
  }
  return array;
}

Object Parser::parse_dictionary_or_stream(const ObjectMap& objects, int depth) {
  model::Dictionary dict;
  while (true) {
    const Token* next = peek_token_ref();
    if (!next) {
      ran_out_ = true;
      break;
    }
    if (next->is<tokenizer::DictEnd>()) {
      pop_front();
      break;
    }
    std::optional<Token> key = next_token();
    auto* name = key->get_if<tokenizer::NameToken>();
    if (!name) break;
    std::optional<Object> value = parse_object_at(objects, depth + 1);
    if (!value) break;
    dict.set(std::move(name->text), std::move(*value));
  }
  const Token* next = peek_token_ref();
  if (next && next->is_keyword(KeywordKind::stream)) {
    pop_front();
    return parse_stream_body(std::move(dict), objects);
  }
  return Object(std::move(dict));
}

// Consumes the rest of a too deeply nested array or dictionary, iteratively.
void Parser::skip_nested_value() {
  size_t open = 1;
  while (open > 0) {
    std::optional<Token> token = next_token();
    if (!token) return;
    if (token->is<tokenizer::ArrayStart>() || token->is<tokenizer::DictStart>()) {
      ++open;
    } else if (token->is<tokenizer::ArrayEnd>() || token->is<tokenizer::DictEnd>()) {
      --open;
    }
  }
}

Object Parser::parse_stream_body(model::Dictionary dict, const ObjectMap& objects) {
  std::optional<int64_t> length = stream_length(dict, objects);
  std::string data;
  if (!length) {
    data = lexer_.consume_stream_until_endstream();
    note_position();
  } else {
    size_t data_start = lexer_.position();
    data = lexer_.consume_stream(static_cast<size_t>(*length));
    note_position();
    const Token* next = peek_token_ref();
    if (!(next && next->is_keyword(KeywordKind::endstream))) {
      bool endobj_next = next && next->is_keyword(KeywordKind::endobj);
      std::optional<size_t> endstream_at = find_nearby_keyword_offset("endstream");
      std::optional<size_t> endobj_at = find_nearby_keyword_offset("endobj");
      bool accept = endobj_next || (endobj_at && (!endstream_at || *endobj_at < *endstream_at));
      if (!accept) {
        // The declared length is wrong: read up to `endstream` instead. The
        // token peeked above stays in the lookahead.
        lexer_.set_position(data_start);
        data = lexer_.consume_stream_until_endstream();
      }
    }
  }
  const Token* next = peek_token_ref();
  if (next && next->is_keyword(KeywordKind::endstream)) pop_front();
  return Object(model::Stream{std::move(data), std::move(dict)});
}

std::optional<Object> Parser::parse_indirect_object(const ObjectMap& objects) {
  std::optional<Object> object = parse_object(objects);
  if (!object) return std::nullopt;
  // Up to `endobj`; the header of the next object ends the object as well
  // (its `endobj` is missing) and is left to be read.
  while (const Token* token = peek_token_ref()) {
    if (token->is_keyword(KeywordKind::endobj)) {
      pop_front();
      break;
    }
    if (token->is<int64_t>() && at_object_header()) break;
    pop_front();
  }
  return object;
}

bool Parser::at_object_header() {
  const Token* number = peek_nth(0);
  if (!number || !number->is<int64_t>()) return false;
  const Token* generation = peek_nth(1);
  if (!generation || !generation->is<int64_t>()) return false;
  const Token* keyword = peek_nth(2);
  return keyword && keyword->is_keyword(KeywordKind::obj);
}

// ---------------------------------------------------------------------------
// Stream lengths

std::optional<int64_t> Parser::stream_length(const model::Dictionary& dict,
                                             const ObjectMap& objects) {
  if (dict.empty()) return std::nullopt;
  const Object* length = dict.find("Length");
  if (!length) return std::nullopt;
  if (auto n = length->as_integer()) return *n > 0 ? n : std::nullopt;
  const auto* ref = length->as_reference();
  if (!ref) return std::nullopt;
  if (auto n = resolve_length_value(*length, objects, 0)) return *n > 0 ? n : std::nullopt;
  auto cached = length_cache_.find(ref->id());
  if (cached != length_cache_.end()) return cached->second;
  std::optional<int64_t> found = find_length_by_header(ref->id());
  length_cache_.emplace(ref->id(), found);
  return found;
}

// Tries the headers of `id` after the current position first, then the rest.
std::optional<int64_t> Parser::find_length_by_header(model::ObjectId id) {
  const HeaderIndex& index = header_index().get();
  auto it = index.find(id);
  if (it == index.end()) return std::nullopt;
  const std::vector<size_t>& offsets = it->second;
  size_t here = lexer_.position();
  for (size_t offset : offsets) {
    if (offset <= here) continue;
    if (auto v = parse_positive_integer_indirect_object_at(lexer_.bytes(), offset, id)) return v;
  }
  for (size_t offset : offsets) {
    if (offset > here) continue;
    if (auto v = parse_positive_integer_indirect_object_at(lexer_.bytes(), offset, id)) return v;
  }
  return std::nullopt;
}

std::optional<size_t> Parser::find_nearby_keyword_offset(std::string_view keyword) const {
  std::string_view bytes = lexer_.bytes();
  size_t start = lexer_.position();
  size_t end = std::min(bytes.size(), start + kNearbyKeywordWindow);
  if (keyword.empty()) return std::nullopt;
  for (size_t from = start; from + keyword.size() <= end;) {
    const void* hit = memmem(bytes.data() + from, end - from, keyword.data(), keyword.size());
    if (!hit) break;
    size_t at = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    size_t after = at + keyword.size();
    bool delimited_before = at == 0 || tokenizer::is_delimiter_or_whitespace(bytes[at - 1]);
    bool delimited_after =
        after == bytes.size() || tokenizer::is_delimiter_or_whitespace(bytes[after]);
    if (delimited_before && delimited_after) return at - start;
    from = at + 1;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// The document

void Parser::read_all_objects(PdfDoc& doc) {
  while (std::optional<Token> token = next_token()) {
    if (auto number = token->as_integer()) {
      const Token* generation = peek_nth(0);
      if (!generation || !generation->is<int64_t>()) continue;
      const Token* keyword = peek_nth(1);
      if (!keyword || !keyword->is_keyword(KeywordKind::obj)) continue;
      int64_t gen = *peek_nth(0)->as_integer();
      pop_front();
      pop_front();
      const std::optional<model::ObjectId> id = object_id_of(*number, gen);
      // The object of a damaged header is read past (stream data included)
      // and dropped, rather than stored under the low bits of its number.
      std::optional<Object> object = parse_indirect_object(doc.objects);
      if (object && id) {
        // Its end orders it among the other definitions.
        if (is_object_stream(*object)) object_stream_offsets_.emplace_back(lexer_.position(), *id);
        store_object(doc, *id, std::move(*object));
      }
    } else if (token->is_keyword(KeywordKind::trailer)) {
      if (std::optional<Object> trailer = parse_object(doc.objects)) {
        set_trailer(doc, std::move(*trailer));
      }
    }
  }
}

// Visits every object header from the end of the file backwards and parses
// the objects the first pass did not find, so that the definition nearest the
// end of the file wins.
void Parser::recover_objects(PdfDoc& doc) {
  LazyHeaderIndex& index = header_index();
  std::vector<std::pair<size_t, model::ObjectId>> headers;
  for (const auto& [id, offsets] : index.get()) {
    for (size_t offset : offsets) headers.emplace_back(offset, id);
  }
  std::sort(headers.begin(), headers.end());
  std::string_view bytes = lexer_.bytes();
  const size_t budget = kRecoveryReadFactor * bytes.size() + kRecoveryReadSlack;
  size_t spent = 0;
  for (auto it = headers.rbegin(); it != headers.rend() && spent <= budget; ++it) {
    auto [offset, id] = *it;
    if (doc.objects.count(id)) continue;
    Parser sub(bytes, offset, &index);
    auto number = sub.next_token();
    if (!number || number->as_integer() != int64_t{id.number}) continue;
    auto generation = sub.next_token();
    if (!generation || generation->as_integer() != int64_t{id.generation}) continue;
    auto keyword = sub.next_token();
    if (!keyword || !keyword->is_keyword(KeywordKind::obj)) continue;
    // What follows the object up to its endobj is discarded with the
    // sub-parser, so it is not read.
    std::optional<Object> object = sub.parse_object(doc.objects);
    spent += sub.furthest_position() - offset;
    if (object) {
      if (is_object_stream(*object)) object_stream_offsets_.emplace_back(offset, id);
      store_object(doc, id, std::move(*object));
    }
  }
}

ParseResult Parser::parse_with_password(std::optional<std::string_view> password) && {
  PdfDoc doc = read_document();
  return std::move(*this).finish_document(std::move(doc), password);
}

PdfDoc Parser::read_document() {
  PdfDoc doc;
  read_all_objects(doc);
  if (!has_catalog(doc)) recover_objects(doc);
  return doc;
}

ParseResult Parser::finish_document(PdfDoc doc, std::optional<std::string_view> password) && {
  if (std::optional<ParseError> error = decrypt_document(doc, password)) return *error;
  // Object streams hold no streams: the measure taken before they are
  // unpacked is the document's.
  doc.source = measure_source(lexer_.bytes().size(), doc.objects);
  unpack_object_streams(doc.objects, doc.source, object_stream_offsets_);
  return doc;
}

}  // namespace tressa::parser
