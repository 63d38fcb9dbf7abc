#include "parser/object_decryption.h"

#include <string>
#include <vector>

namespace tressa::parser {

namespace {

using pdf_crypto::CryptMethod;
using pdf_crypto::PdfEncryption;

// Stream data that stays as stored even though streams are encrypted.
bool keeps_stored_data(const model::Dictionary& dict, const PdfEncryption& enc) {
  if (enc.stream_method == CryptMethod::Identity) return false;
  const model::Object* type = dict.find("Type");
  if (type == nullptr) return false;
  return type->is_name("XRef") || (!enc.encrypt_metadata && type->is_name("Metadata"));
}

// One unit of work: an object to walk, or the data of a stream whose
// dictionary has already been walked.
struct Task {
  model::Object* object;
  bool stream_data;
};

}  // namespace

std::optional<ParseError> decrypt_object_value(model::Object& object, uint32_t number,
                                               uint16_t generation, const PdfEncryption& enc,
                                               std::string_view file_key) {
  // An explicit stack instead of recursion: nesting depth costs heap, not
  // call stack.
  std::vector<Task> stack{{&object, false}};
  auto decrypt = [&](CryptMethod method, std::string& bytes) -> std::optional<ParseError> {
    auto result = enc.decrypt_bytes(method, file_key, number, generation, bytes);
    if (auto* plain = std::get_if<std::string>(&result)) {
      bytes = std::move(*plain);
      return std::nullopt;
    }
    // Damaged AES data stays as stored; the rest of the document still opens.
    if (method == CryptMethod::AesV2 || method == CryptMethod::AesV3) return std::nullopt;
    return std::get<ParseError>(result);
  };
  while (!stack.empty()) {
    Task task = stack.back();
    stack.pop_back();
    model::Object& current = *task.object;
    if (task.stream_data) {
      auto& stream = std::get<model::Stream>(current.value);
      if (keeps_stored_data(stream.dict, enc)) continue;
      if (auto error = decrypt(enc.stream_method, stream.data)) return error;
      continue;
    }
    if (auto* s = current.get_if<model::String>()) {
      if (auto error = decrypt(enc.string_method, s->bytes)) return error;
    } else if (auto* array = current.get_if<model::Array>()) {
      for (auto it = array->rbegin(); it != array->rend(); ++it) stack.push_back({&*it, false});
    } else if (auto* dict = current.get_if<model::Dictionary>()) {
      for (auto& [key, value] : dict->entries) stack.push_back({&value, false});
    } else if (auto* stream = current.get_if<model::Stream>()) {
      stack.push_back({&current, true});
      for (auto& [key, value] : stream->dict.entries) stack.push_back({&value, false});
    }
  }
  return std::nullopt;
}

}  // namespace tressa::parser
