/*
 * Defines the JavaScript class Key over a native KeyObject. Construct derives the key context
 * once, wraps it in the new object and tags that object; each method and the getter first check
 * the tag, then unwrap. RunText and RunTexts gather a call's arguments through GetMethodCall and
 * hand them to the single-text or batch code. The native part belongs to the JavaScript object and
 * is freed by its finalizer.
 */
#include "key_object.h"

#include "batch_calls.h"
#include "call_arguments.h"
#include "key_context.h"
#include "node_api_call.h"
#include "text_calls.h"

namespace kestu_node {

namespace {

struct KeyObject {
  KeyHandle context;
  // Fixed by the key at construction; texts of the other kind are refused, since their bytes would
  // be in another encoding.
  TextKind kind;
};

// Marks the objects this class made, so that no other wrapped object is
// ever taken for one.
constexpr napi_type_tag kKeyTag = {0x6b65737475636970ULL, 0x6865724b65793031ULL};

void FreeKeyObject(napi_env, void* data, void*) { delete static_cast<KeyObject*>(data); }

napi_value Construct(napi_env env, napi_callback_info info) {
  napi_value newTarget = nullptr;
  if (!Succeeded(env, napi_get_new_target(env, info, &newTarget))) return nullptr;
  // The new target is null when Key is called as a plain function, where there is no fresh object
  // to wrap.
  if (!newTarget) return ThrowTypeError(env, "Key is a class: use new Key(key)");
  napi_value self = nullptr, key = nullptr;
  if (!GetArguments(env, info, 1, &key, &self)) return nullptr;
  TextKind kind;
  if (!KindOf(env, key, &kind)) return ThrowTypeError(env, "the key must be a string or a Buffer");
  TextBytes bytes;
  if (!bytes.Read(env, key, kind)) return nullptr;
  KeyHandle context = MakeKey(env, key, kind, bytes.View());
  // MakeKey has already thrown.
  if (!context) return nullptr;
  auto* object = new KeyObject{std::move(context), kind};
  // Ownership passes to the JavaScript object only if the wrap succeeds; until then the KeyObject
  // has to be deleted here.
  if (!Succeeded(env, napi_wrap(env, self, object, FreeKeyObject, nullptr, nullptr))) {
    delete object;
    return nullptr;
  }
  // No delete on this path: the wrap above succeeded, so FreeKeyObject will release the object,
  // and a second delete would free it twice.
  if (!Succeeded(env, napi_type_tag_object(env, self, &kKeyTag))) return nullptr;
  return self;
}

// This call's Key and its arguments: the text (or array) and the form and flags.
struct MethodCall {
  KeyObject* key = nullptr;
  napi_value input = nullptr;
  kestu_cipher_form form = KESTU_CIPHER_FORM_COMMAND;
  kestu_cipher_flags flags = KESTU_CIPHER_FLAG_NONE;
};

// The tag is checked before unwrapping because the cast from void* checks nothing. A method
// borrowed with call() onto some other object ends here as a TypeError. The pointer is only
// borrowed; the JavaScript object, alive as this call's `this`, keeps owning it.
bool Unwrap(napi_env env, napi_value self, KeyObject** key) {
  bool tagged = false;
  if (!Succeeded(env, napi_check_object_type_tag(env, self, &kKeyTag, &tagged))) return false;
  if (!tagged) {
    ThrowTypeError(env, "not a Key");
    return false;
  }
  void* data = nullptr;
  if (!Succeeded(env, napi_unwrap(env, self, &data))) return false;
  *key = static_cast<KeyObject*>(data);
  return true;
}

// Fills call from `this` and exactly three required arguments. The input's type is left unchecked,
// since it is a text for RunText and an array for RunTexts.
bool GetMethodCall(napi_env env, napi_callback_info info, MethodCall* call) {
  napi_value self = nullptr;
  napi_value arguments[3] = {nullptr, nullptr, nullptr};
  if (!GetArguments(env, info, 3, arguments, &self) || !Unwrap(env, self, &call->key)) return false;
  call->input = arguments[0];
  return GetFormAndFlags(env, arguments[1], arguments[2], &call->form, &call->flags);
}

// The direction is a template argument, so each instantiation is a plain callback with its
// direction built in and needs no data pointer from the property table.
template <const Direction& direction>
napi_value RunText(napi_env env, napi_callback_info info) {
  MethodCall call;
  if (!GetMethodCall(env, info, &call)) return nullptr;
  const TextKind kind = call.key->kind;
  // Has to come before Read, which takes the kind on trust and would ask a Buffer for its UTF-16
  // units, or a string for its memory.
  if (!CheckKind(env, call.input, kind, "the text")) return nullptr;
  TextBytes text;
  if (!text.Read(env, call.input, kind)) return nullptr;
  // The key slot is nullptr because the method was given no key value, only the derived context.
  return RunWithKey(env, direction, call.key->context.get(), call.form, call.flags, text.View(),
                    {call.input, nullptr, kind});
}

// The array check and the kind check of each element are left to RunBatch, which makes them as it
// reads.
template <const Direction& direction>
napi_value RunTexts(napi_env env, napi_callback_info info) {
  MethodCall call;
  if (!GetMethodCall(env, info, &call)) return nullptr;
  return RunBatch(env, direction, call.key->context.get(), call.key->kind, call.form, call.flags, call.input);
}

napi_value Encoding(napi_env env, napi_callback_info info) {
  napi_value self = nullptr;
  KeyObject* key = nullptr;
  // A getter takes no arguments, so a count of 0 asks for `this` alone.
  if (!GetArguments(env, info, 0, nullptr, &self) || !Unwrap(env, self, &key)) return nullptr;
  napi_value name = nullptr;
  napi_create_string_latin1(env, key->kind == TextKind::kString ? "utf-8" : "gbk", NAPI_AUTO_LENGTH, &name);
  return name;
}

}  // namespace

napi_value DefineKeyClass(napi_env env) {
  // napi_default leaves the members neither writable, enumerable nor configurable. Encoding sits
  // in the getter slot with no setter, which makes that property read-only.
  const napi_property_descriptor properties[] = {
      {"encrypt", nullptr, RunText<kEncryption>, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"decrypt", nullptr, RunText<kDecryption>, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"encryptBatch", nullptr, RunTexts<kEncryption>, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"decryptBatch", nullptr, RunTexts<kDecryption>, nullptr, nullptr, nullptr, napi_default, nullptr},
      {"encoding", nullptr, nullptr, Encoding, nullptr, nullptr, napi_default, nullptr},
  };
  napi_value keyClass = nullptr;
  if (!Succeeded(env, napi_define_class(env, "Key", NAPI_AUTO_LENGTH, Construct, nullptr,
                                        sizeof(properties) / sizeof(properties[0]), properties, &keyClass)))
    return nullptr;
  return keyClass;
}

}  // namespace kestu_node
