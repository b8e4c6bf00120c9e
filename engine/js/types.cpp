/*
 * Connects bound C++ types to V8. A process-wide registry maps names and C++ types to TypeInfo
 * records, and EnvTypes::Get turns a record into a V8 function template on first use in an
 * environment. NewWrapper makes a script object from that template and Attach ties a NativeBox to
 * it, so Unwrap can later lead back to the native object. A script call arrives in MemberCallback
 * or ConstructorCallback, which picks an overload and runs it under Guard, where C++ exceptions
 * become script errors. Boxes are freed by the weak call-back when a wrapper is collected, or by
 * EnvTypes::Release, which must come before the environment's types go away.
 */
#include "engine/js/types.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/js/bindings.h"
#include "engine/js/types_private.h"

namespace engine::js {

/* REGISTRY */

namespace {
// Holds plain pointers and owns none of the records. `all` keeps the order of registration.
struct RegistryData {
  std::unordered_map<std::string, TypeInfo*> by_name;
  std::unordered_map<std::type_index, TypeInfo*> by_type;
  std::vector<TypeInfo*> all;
};
// Built on first call and never deleted, so static registrars can add types in whatever order
// their files initialise, and lookups during process exit still find the tables. The tables
// themselves take no lock.
RegistryData& Reg() {
  static auto* r = new RegistryData();
  return *r;
}
// The value is never read. Being an int gives it an even address, which V8 requires of a pointer
// stored in an aligned internal field.
int kWrapperTag = 0;  // its address marks our wrappers
}  // namespace

// Stores the pointer itself, so `info` must live as long as the process uses the registry. A
// second record with the same name or C++ type replaces the first in that map, while `all` keeps
// both.
void Registry::Add(TypeInfo* info) {
  auto& r = Reg();
  r.by_name[info->name] = info;
  r.by_type[info->cpp] = info;
  r.all.push_back(info);
}
const TypeInfo* Registry::ByName(const std::string& name) {
  auto& r = Reg();
  auto it = r.by_name.find(name);
  return it == r.by_name.end() ? nullptr : it->second;
}
const TypeInfo* Registry::ByType(std::type_index t) {
  auto& r = Reg();
  auto it = r.by_type.find(t);
  return it == r.by_type.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> Registry::All() { return {Reg().all.begin(), Reg().all.end()}; }

/* HELPERS */

StringTooLongError::StringTooLongError(size_t bytes)
    : std::length_error("text of " + std::to_string(bytes) +
                        " bytes is longer than a script string can be (" +
                        std::to_string(v8::String::kMaxLength) + " characters)") {}

// The test compares bytes with a limit counted in UTF-16 units. A unit takes at least one byte of
// UTF-8, so whatever passes the test fits; a long text of multi-byte characters can be refused
// although its character count is below the limit.
v8::MaybeLocal<v8::String> TryStr(v8::Isolate* iso, std::string_view s) {
  // Checked before the cast: a length past INT_MAX would turn negative,
  // which V8 reads as "up to the first NUL".
  if (s.size() > static_cast<size_t>(v8::String::kMaxLength)) return {};
  return v8::String::NewFromUtf8(iso, s.data(), v8::NewStringType::kNormal, static_cast<int>(s.size()));
}

v8::Local<v8::String> Str(v8::Isolate* iso, std::string_view s) {
  v8::Local<v8::String> out;
  if (!TryStr(iso, s).ToLocal(&out)) throw StringTooLongError(s.size());
  return out;
}

// Strings are read directly; other values go through the script's own toString, which may run
// script code.
std::string ToUtf8(v8::Isolate* iso, v8::Local<v8::Value> v) {
  v8::Local<v8::String> s;
  if (v->IsString()) {
    s = v.As<v8::String>();
  } else {
    v8::TryCatch tc(iso);  // a throwing toString answers "", as before
    if (!v->ToString(iso->GetCurrentContext()).ToLocal(&s)) return {};
  }
  // A lone surrogate becomes one U+FFFD, as a UTF-16 to UTF-8 conversion
  // does (without the option V8 writes its three-byte form, which every
  // reader then takes for three bad bytes).
  std::string out(static_cast<size_t>(s->Utf8Length(iso)), '\0');
  // The buffer has no room for a terminator, hence the flag. Utf8Length counts three bytes for a
  // lone surrogate and U+FFFD also takes three, so the replacement still fits the measured size.
  int n = s->WriteUtf8(iso, out.data(), static_cast<int>(out.size()), nullptr,
                       v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  out.resize(static_cast<size_t>(n));
  return out;
}

void ThrowScriptError(v8::Isolate* iso, const std::string& text) {
  // A terminating script must stay terminated: a new exception would
  // replace V8's termination and let the script catch it.
  if (iso->IsExecutionTerminating()) return;
  // Bounding the text first keeps it far below V8's string limit, so Str does not throw for length
  // here. That matters because Guard calls this function from its catch blocks, where nothing
  // further would catch it.
  iso->ThrowException(v8::Exception::Error(Str(iso, BoundErrorText(text))));
}

namespace {
// NativeExceptionText writes these two marks and BoundErrorText searches for them, so both
// functions depend on the same spelling.
constexpr std::string_view kNativePrefix = "c++ exception:";
constexpr std::string_view kStackMark = ",stack:";

// A cut position moved back to the start of a UTF-8 sequence.
size_t CharStart(const std::string& s, size_t at) {
  while (at > 0 && at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
  // Continuation bytes have the form 10xxxxxx. For a three-byte character at 4095 to 4097, a cut
  // at 4096 moves back to 4095, so the character stays whole on one side of the cut.
  return at;
}
}  // namespace

// Example in plain ASCII: 100000 bytes with the innermost prefix at 50000. The head is 0 to 4096
// and the tail starts at 95904. The output is the head, a marker for 45904 bytes, the 4096 bytes
// from 50000, a marker for 41808 bytes, and the tail. Markers come on top of the kept parts, and
// texts up to kMaxErrorText are returned unchanged.
std::string BoundErrorText(const std::string& text) {
  if (text.size() <= kMaxErrorText) return text;
  // Nested native texts read "prefix Error: prefix Error: ... innermost
  // message,stack:innermost stack..."; the innermost error starts at the
  // last prefix before the first stack mark. Head, innermost part and tail
  // are kept; the cut parts are replaced by a marker.
  constexpr size_t kPart = kMaxErrorText / 4;
  auto marker = [](size_t n) { return "\n[... " + std::to_string(n) + " bytes cut ...]\n"; };
  size_t head_end = CharStart(text, kPart);
  size_t tail_start = CharStart(text, text.size() - kPart);
  std::string out = text.substr(0, head_end);
  size_t from = head_end;
  size_t mark = text.find(kStackMark);
  size_t inner = mark == std::string::npos ? std::string::npos : text.rfind(kNativePrefix, mark);
  if (inner != std::string::npos && inner >= head_end && inner < tail_start) {
    size_t inner_end = CharStart(text, std::min(inner + kPart, tail_start));
    if (inner > from) out += marker(inner - from);
    out.append(text, inner, inner_end - inner);
    from = inner_end;
  } else if (inner != std::string::npos && inner < head_end) {
    // The innermost error begins in the head: keep its stack as well.
    size_t inner_end = CharStart(text, std::min(inner + 2 * kPart, tail_start));
    if (inner_end > head_end) {
      // This part continues straight from the head, so no marker goes between them. With the
      // innermost error at 1000, inner_end is 1000 + 8192 = 9192 and bytes 4096 to 9192 are added.
      out.append(text, head_end, inner_end - head_end);
      from = inner_end;
    }
  }
  // inner_end was clamped to tail_start, so `from` never passes it and the subtraction cannot
  // wrap. When the two are equal nothing was cut and no marker is written.
  if (tail_start > from) out += marker(tail_start - from);
  out.append(text, std::max(from, tail_start), std::string::npos);
  return out;
}

// `message` may itself be such a text from a deeper level. It then sits before this level's stack
// mark, which is why the first mark in a nested text belongs to the innermost error.
std::string NativeExceptionText(const std::string& message, const std::string& stack) {
  return BoundErrorText(std::string(kNativePrefix) + message + std::string(kStackMark) + stack);
}

// Answers exactly one bit, to be tested against a conversion's mask. The order matters: buffers,
// functions, arrays and dates are objects too, so they are tested before the two object kinds. A
// value type's mask is 1 + 32 + 64 = 97, so an array (128) does not match it. Values no test
// recognises, such as symbols, count as kScriptObject.
int KindOf(v8::Local<v8::Value> v) {
  if (v->IsNullOrUndefined()) return kNone;
  if (v->IsNumber()) return kNumber;
  if (v->IsString()) return kString;
  if (v->IsBoolean()) return kBoolean;
  if (v->IsBigInt()) return kBigInt;
  if (v->IsArrayBuffer() || v->IsArrayBufferView()) return kByteBuffer;
  if (v->IsFunction()) return kFunction;
  if (v->IsArray()) return kArray;
  if (v->IsDate()) return kDate;
  if (BoxOf(v)) return kNativeObject;
  return kScriptObject;
}

/* BUILDER */

ClassBuilderBase::ClassBuilderBase(TypeInfo* info) : info_(info) {
  ctor_.name = info->name;
  ctor_.owner = info;
  // A constructor has no receiver; ConstructorCallback passes a null `self`.
  ctor_.is_static = true;
  ctor_.is_ctor = true;
}

// Finds or creates the entry for a key. A getter and a setter of one name share an entry, while a
// static and an instance member get separate ones through the "_static" suffix. An existing entry
// keeps the kind it was created with.
ClassBuilderBase::Entry& ClassBuilderBase::EntryFor(const std::string& name, bool is_static,
                                                    MemberKind kind) {
  std::string key = is_static ? name + "_static" : name;
  for (auto& e : entries_)
    if (e.key == key) return e;
  Entry& e = entries_.emplace_back();
  e.key = key;
  e.record.Name = name;
  e.record.IsStatic = is_static;
  e.record.kind = kind;
  return e;
}

static std::unique_ptr<Member> NewMember(const std::string& name, const TypeInfo* owner, bool is_static) {
  auto m = std::make_unique<Member>();
  m->name = name;
  m->owner = owner;
  m->is_static = is_static;
  return m;
}

// Overloads keep the order in which they are added, and Choose takes the first that fits, so a
// more specific overload has to be bound before a more general one.
void ClassBuilderBase::AddMethod(const std::string& name, bool is_static, std::unique_ptr<Overload> o) {
  Entry& e = EntryFor(name, is_static, MemberKind::Method);
  if (!e.method) e.method = NewMember(name, info_, is_static);
  e.record.method = true;
  e.method->overloads.push_back(std::move(o));
}

// An indexer getter is called like a method and so joins the method entry as one more overload,
// marking the whole member as `indexer_get`. A plain getter replaces an earlier one of the same
// name.
void ClassBuilderBase::AddGetter(const std::string& name, bool is_static, std::unique_ptr<Overload> o,
                                 bool indexer) {
  Entry& e = EntryFor(name, is_static, indexer ? MemberKind::Method : MemberKind::Property);
  if (indexer) {
    if (!e.method) e.method = NewMember(name, info_, is_static);
    e.method->indexer_get = true;
    e.record.method = true;
    e.method->overloads.push_back(std::move(o));
    return;
  }
  e.getter = NewMember(name, info_, is_static);
  e.getter->overloads.push_back(std::move(o));
  e.record.getter = true;
}

void ClassBuilderBase::AddSetter(const std::string& name, bool is_static, std::unique_ptr<Overload> o) {
  Entry& e = EntryFor(name, is_static, MemberKind::Property);
  e.setter = NewMember(name, info_, is_static);
  e.setter->overloads.push_back(std::move(o));
  e.record.setter = true;
}

void ClassBuilderBase::AddCtor(std::unique_ptr<Overload> o) { ctor_.overloads.push_back(std::move(o)); }

/* WRAPPERS */

NativeBox* BoxOf(v8::Local<v8::Value> v) {
  if (!v->IsObject()) return nullptr;
  auto o = v.As<v8::Object>();
  // The count is checked before the fields are read, since reading a field an object does not have
  // is a fatal error in V8. The tag then rules out objects of other origin that also have two
  // fields.
  if (o->InternalFieldCount() != 2) return nullptr;
  if (o->GetAlignedPointerFromInternalField(1) != &kWrapperTag) return nullptr;
  return static_cast<NativeBox*>(o->GetAlignedPointerFromInternalField(0));
}

// Starts at the box's recorded type and climbs the base links until it meets `want`. Each step
// converts the pointer with to_base, because a base part may lie at a different address than the
// derived object. A gone object, a missing link or the end of the chain gives null.
void* Unwrap(v8::Local<v8::Value> v, const TypeInfo* want) {
  NativeBox* box = BoxOf(v);
  if (!box) return nullptr;
  void* p = box->Get();
  const TypeInfo* t = box->type;
  while (p && t) {
    if (t == want) return p;
    if (!t->base || !t->to_base) return nullptr;
    p = t->to_base(p);
    t = t->base;
  }
  return nullptr;
}

namespace {
// Runs after V8 has found the wrapper unreachable. The slot is erased only if it still names this
// box, since another wrapper may have taken over the same key. V8 requires the handle to be reset
// within this call-back. Deleting the box drops its share of the native object, if it holds one.
void WeakWrapper(const v8::WeakCallbackInfo<NativeBox>& info) {
  NativeBox* box = info.GetParameter();
  JsEnv* env = JsEnv::From(info.GetIsolate());
  if (env) {
    auto& w = env->types().wrappers;
    auto it = w.find(box->key);
    if (it != w.end() && it->second.box == box) {
      it->second.handle.Reset();
      w.erase(it);
    }
    env->types().boxes.erase(box);
  }
  delete box;
}
}  // namespace

const TypeInfo* DynamicTypeOf(CallCtx& c, const std::type_info& dynamic, const TypeInfo* declared) {
  const TypeInfo* d = Registry::ByType(dynamic);
  if (!d || d == declared || !c.env) return declared;
  // The wrapper needs the record anyway; building it links its bases.
  if (!c.env->types().Get(c, d)) return declared;
  if (!declared) return d;
  // `d` itself was compared above, so the climb starts at its base. A type that does not lead to
  // `declared` is rejected, because Unwrap could not get from it to the class whose members the
  // script expects to call.
  for (const TypeInfo* t = d->base; t; t = t->base)
    if (t == declared) return d;
  return declared;
}

// Handing back the existing wrapper is what keeps identity in script: the same native object
// compares equal with === however it was reached.
v8::Local<v8::Object> FindWrapper(CallCtx& c, const void* key) {
  auto& w = c.env->types().wrappers;
  auto it = w.find(key);
  if (it == w.end()) return {};
  // A dead handle box at a reused address is not this object's wrapper.
  if (!it->second.box->Get()) return {};
  return it->second.handle.Get(c.isolate);
}

// Owns `box` from the start: each failure path deletes it and answers null, and on success Attach
// records it for the environment.
v8::Local<v8::Value> NewWrapper(CallCtx& c, NativeBox* box) {
  EnvTypes& types = c.env->types();
  if (!box->type) {
    // No record of its own: a reference object travels as a RefObject.
    std::shared_ptr<engine::RefObject> ref = box->AsRef();
    const void* key = box->key;
    // `ref` was taken before this, so the object survives even if the box held its last share. The
    // key is carried over so that later lookups find the same wrapper.
    delete box;
    if (!ref) return v8::Null(c.isolate);
    box = new SharedBox<engine::RefObject>(ref);
    box->type = InfoOf<engine::RefObject>();
    box->key = key;
  }
  EnvType* t = types.Get(c, box->type);
  if (!t) {
    delete box;
    return v8::Null(c.isolate);
  }
  v8::Local<v8::Object> obj;
  if (!t->tmpl.Get(c.isolate)->InstanceTemplate()->NewInstance(c.Ctx()).ToLocal(&obj)) {
    delete box;
    return v8::Null(c.isolate);
  }
  types.Attach(c, obj, box);
  return obj;
}

// Links both ways: the object's fields lead to the box, and the wrappers table leads from the
// native address to the object. The handle is weak, so the table does not keep the wrapper alive.
// A box replaced in its slot stays in `boxes`, because its old script object may still point to
// it; Release deletes it.
void EnvTypes::Attach(CallCtx& c, v8::Local<v8::Object> obj, NativeBox* box) {
  obj->SetAlignedPointerInInternalField(0, box);
  obj->SetAlignedPointerInInternalField(1, &kWrapperTag);
  auto& slot = wrappers[box->key];
  slot.handle.Reset();  // a stale entry (dead object at the same address)
  slot.handle.Reset(c.isolate, obj);
  slot.handle.SetWeak(box, WeakWrapper, v8::WeakCallbackType::kParameter);
  slot.box = box;
  boxes.insert(box);
}

/* CALL-BACKS */

namespace {

std::string NativeStack(const Member* m) {
  return "    at " + m->owner->name + "." + (m->is_ctor ? std::string(".ctor") : m->name) + " (native)";
}

// A C++ exception must not unwind through V8's frames, so all of them stop here. ScriptError is
// caught first to keep the script stack it carries; the others get a line naming the member.
template <class Fn>
void Guard(v8::Isolate* iso, const Member* m, Fn&& fn) {
  try {
    fn();
  } catch (const ScriptError& e) {
    ThrowScriptError(iso, NativeExceptionText(e.message(), e.stack()));
  } catch (const std::exception& e) {
    ThrowScriptError(iso, NativeExceptionText(e.what(), NativeStack(m)));
  } catch (...) {
    ThrowScriptError(iso, NativeExceptionText("unknown exception", NativeStack(m)));
  }
}

// An unchecked member skips the tests: extra arguments are ignored and missing ones reach the
// conversion as undefined. Otherwise the first overload that accepts both the count and the kinds
// wins; with min_args 1 and max_args 2, calls with one or two arguments are considered.
const Overload* Choose(CallCtx& c, const Member* m, const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (m->unchecked) return m->overloads[0].get();
  int argc = info.Length();
  for (auto& o : m->overloads)
    if (argc >= o->min_args && argc <= o->max_args && o->Match(c, info)) return o.get();
  return nullptr;
}

}  // namespace

void MemberCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* m = static_cast<const Member*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* iso = info.GetIsolate();
  CallCtx c = CallCtx::Current(iso);
  if (!c.env) return;
  // An indexer read with a key that is not a number answers undefined instead of an error.
  if (m->indexer_get && (info.Length() < 1 || !info[0]->IsNumber())) return;
  const Overload* o = Choose(c, m, info);
  if (!o) {
    ThrowScriptError(iso, "invalid arguments to " + m->name);
    return;
  }
  void* self = nullptr;
  if (!m->is_static) {
    // The function templates carry no V8 signature, so script can call a member on whatever
    // receiver it likes. Unwrap also converts a derived object to the owner class, which is the
    // type Call casts `self` to.
    self = Unwrap(info.This(), m->owner);
    if (!self) {
      ThrowScriptError(iso,
                       NativeExceptionText("the receiver is not a live " + m->owner->name, NativeStack(m)));
      return;
    }
  }
  Guard(iso, m, [&] { o->Call(c, info, self); });
}

void ConstructorCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* m = static_cast<const Member*>(info.Data().As<v8::External>()->Value());
  v8::Isolate* iso = info.GetIsolate();
  CallCtx c = CallCtx::Current(iso);
  if (!c.env) return;
  // The emptiness test comes before Choose, which may read the first overload unchecked. A call
  // without `new`, or a type with no bound constructor, ends in the error below.
  const Overload* o = info.IsConstructCall() && !m->overloads.empty() ? Choose(c, m, info) : nullptr;
  if (!o) {
    ThrowScriptError(iso, "invalid arguments to " + m->owner->name + " constructor");
    return;
  }
  // The overload answers the wrapper of the new object (or of an existing
  // one, when the factory hands back a shared instance); `new` yields it.
  Guard(iso, m, [&] { o->Call(c, info, nullptr); });
}

/* TYPES OF ONE ENVIRONMENT */

EnvTypes::~EnvTypes() { Release(); }

// Weak handles are reset before the boxes are deleted, so no weak call-back can later delete a box
// a second time. Script must not use the wrappers afterwards, since their fields still hold the
// old box addresses. The containers are left empty, so the destructor can call this again.
void EnvTypes::Release() {
  for (auto& [k, w] : wrappers) w.handle.Reset();
  wrappers.clear();
  for (NativeBox* b : boxes) delete b;
  boxes.clear();
  for (auto& [k, t] : types) {
    t->tmpl.Reset();
    t->ctor.Reset();
  }
  types.clear();
  cs.Reset();
  native_fns.clear();
}

// Builds the type on first request and answers the cached one after that. Bases are built first by
// recursion, and `building` stops a type from being entered again while its own build is under
// way.
EnvType* EnvTypes::Get(CallCtx& c, const TypeInfo* info) {
  auto it = types.find(info);
  if (it != types.end()) return it->second.get();
  if (building.count(info)) return nullptr;  // a base cycle
  building.insert(info);
  auto t = std::make_unique<EnvType>();
  t->info = info;
  auto* mut = const_cast<TypeInfo*>(info);
  ClassBuilderBase b(mut);
  // Has to run before info->base is read below, since building is what links the bases.
  info->build(b);

  v8::Isolate* iso = c.isolate;
  // Moved to the heap because V8 keeps the raw address in the External, while the builder `b` ends
  // with this function.
  t->ctor_member = std::make_unique<Member>(std::move(b.ctor()));
  auto tmpl =
      v8::FunctionTemplate::New(iso, ConstructorCallback, v8::External::New(iso, t->ctor_member.get()));
  tmpl->SetClassName(Str(iso, info->name));
  tmpl->InstanceTemplate()->SetInternalFieldCount(2);
  if (info->base) {
    // Inheriting puts the base's prototype behind this one, so script finds base methods on
    // derived wrappers. In a base cycle the inner Get answers null and the type is built without
    // the link.
    if (EnvType* base = Get(c, info->base)) tmpl->Inherit(base->tmpl.Get(iso));
    t->record.base = info->base->name;
  }
  t->record.name = info->name;
  t->record.copy = info->copy;
  MemberRecord ctor_rec;
  ctor_rec.Name = ".ctor";
  ctor_rec.IsStatic = false;
  ctor_rec.kind = MemberKind::Constructor;
  ctor_rec.constructor = true;
  // Present in each record, even when the type has no constructor overloads.
  t->record.members[".ctor"] = ctor_rec;

  auto fn_of = [&](Member* m) {
    return v8::FunctionTemplate::New(iso, MemberCallback, v8::External::New(iso, m),
                                     v8::Local<v8::Signature>(), 0, v8::ConstructorBehavior::kThrow);
  };
  for (auto& e : b.entries()) {
    t->record.members[e.key] = e.record;
    v8::Local<v8::Template> target = e.record.IsStatic ? v8::Local<v8::Template>(tmpl)
                                                       : v8::Local<v8::Template>(tmpl->PrototypeTemplate());
    auto name = Str(iso, e.record.Name);
    if (e.method) {
      // Checks are skipped when there is nothing to choose: one overload with min_args equal to
      // max_args. One optional parameter makes them differ, say 1 and 2, and the member stays
      // checked. This must be set before the move below, which leaves e.method null; the Member
      // itself keeps the address given to V8.
      e.method->unchecked = e.method->overloads.size() == 1 &&
                            e.method->overloads[0]->min_args == e.method->overloads[0]->max_args &&
                            !e.method->indexer_get;
      target->Set(name, fn_of(e.method.get()), v8::DontEnum);
      t->members.push_back(std::move(e.method));
    }
    if (e.getter || e.setter) {
      v8::Local<v8::FunctionTemplate> g, s;
      if (e.getter) {
        // V8 calls an accessor with a fixed number of arguments, none for a getter and one for a
        // setter, and each has a single overload.
        e.getter->unchecked = true;
        g = fn_of(e.getter.get());
        t->members.push_back(std::move(e.getter));
      }
      if (e.setter) {
        e.setter->unchecked = true;
        s = fn_of(e.setter.get());
        t->members.push_back(std::move(e.setter));
      }
      // Either handle may be empty. Without a setter, an assignment is ignored in sloppy code and
      // throws a TypeError in strict code.
      target->SetAccessorProperty(name, g, s, v8::DontEnum);
    }
  }
  if (!t->ctor_member->overloads.empty()) {
    auto& o = t->ctor_member->overloads;
    t->ctor_member->unchecked = o.size() == 1 && o[0]->min_args == o[0]->max_args;
  }
  t->tmpl.Reset(iso, tmpl);
  v8::Local<v8::Function> ctor;
  // Comes after all members are set, because V8 expects a template to be complete before its
  // function is instantiated.
  if (tmpl->GetFunction(c.Ctx()).ToLocal(&ctor)) t->ctor.Reset(iso, ctor);
  building.erase(info);
  EnvType* raw = t.get();
  types[info] = std::move(t);
  return raw;
}

// Builds the type if needed, entering the isolate and context itself so that it can be called from
// outside a script call. The pointer belongs to the environment's types and is valid until they
// are released.
const TypeRecord* JsEnv::TypeRecordOf(const std::string& name) {
  const TypeInfo* t = Registry::ByName(name);
  if (!t || !isolate_) return nullptr;
  v8::Isolate::Scope is(isolate_);
  v8::HandleScope hs(isolate_);
  v8::Context::Scope cs(context());
  CallCtx c = CallCtx::Current(isolate_);
  EnvType* et = types_->Get(c, t);
  return et ? &et->record : nullptr;
}

// Looks without building, unlike TypeRecordOf.
bool JsEnv::IsTypeBuilt(const std::string& name) const {
  const TypeInfo* t = Registry::ByName(name);
  return t && types_ && types_->types.count(t) != 0;
}

/* NATIVE FUNCTIONS */

namespace {
void NativeFnCallback(const v8::FunctionCallbackInfo<v8::Value>& info) {
  auto* fn = static_cast<std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)>*>(
      info.Data().As<v8::External>()->Value());
  try {
    (*fn)(info);
  } catch (const ScriptError& e) {
    ThrowScriptError(info.GetIsolate(), NativeExceptionText(e.message(), e.stack()));
  } catch (const std::exception& e) {
    ThrowScriptError(info.GetIsolate(), NativeExceptionText(e.what(), "    at (native call-back)"));
  }
}
}  // namespace

// V8 holds just the raw address of the callable, so the holder is kept in native_fns until
// Release, even if the script function is collected sooner.
v8::Local<v8::Value> NativeFunction(CallCtx& c,
                                    std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)> fn) {
  auto holder =
      std::make_unique<std::function<void(const v8::FunctionCallbackInfo<v8::Value>&)>>(std::move(fn));
  auto data = v8::External::New(c.isolate, holder.get());
  c.env->types().native_fns.push_back(std::move(holder));
  v8::Local<v8::Function> f;
  if (!v8::Function::New(c.Ctx(), NativeFnCallback, data).ToLocal(&f)) return v8::Null(c.isolate);
  return f;
}

/* OBJECTS */

engine::Object Conv<engine::Object>::From(CallCtx& c, v8::Local<v8::Value> v) {
  if (v->IsNullOrUndefined()) return {};
  if (v->IsBoolean()) return engine::Object(v->BooleanValue(c.isolate));
  if (v->IsNumber()) return engine::Object(v.As<v8::Number>()->Value());
  // Int64Value keeps the low 64 bits, so a big integer of 2^64 + 5 arrives as 5.
  if (v->IsBigInt()) return engine::Object(v.As<v8::BigInt>()->Int64Value());
  if (v->IsString()) return engine::Object(ToUtf8(c.isolate, v));
  if (v->IsArrayBuffer() || v->IsArrayBufferView()) return engine::Object(BytesOf(v));
  if (NativeBox* box = BoxOf(v)) {
    if (auto r = box->AsRef()) return engine::Object(r);
    // A component is kept by handle, so native code sees it as itself.
    if (engine::Component* comp = box->AsComponent())
      return engine::Object(std::make_shared<engine::ComponentRef>(comp));
  }
  // Whatever has no native form, such as plain objects, arrays, functions and dates, is kept as a
  // reference to the script value, which To can hand back unchanged.
  return engine::Object(std::make_shared<ScriptValueRef>(c.env, v));
}

v8::Local<v8::Value> Conv<engine::Object>::To(CallCtx& c, const engine::Object& v) {
  if (v.IsNone()) return v8::Null(c.isolate);
  if (v.IsBool()) return v8::Boolean::New(c.isolate, v.AsBool());
  if (v.IsInt()) {
    int64_t i = v.AsInt();
    // The bounds are plus and minus 2^53 - 1, the range in which a double holds each integer
    // exactly. 9007199254740993 would round to 9007199254740992, so it crosses as a BigInt.
    if (i >= -9007199254740991LL && i <= 9007199254740991LL)
      return v8::Number::New(c.isolate, static_cast<double>(i));
    return v8::BigInt::New(c.isolate, i);
  }
  if (v.IsNumber()) return v8::Number::New(c.isolate, v.AsNumber());
  if (v.IsString()) return Str(c.isolate, v.AsString());
  if (v.IsBytes()) return WrapBytes(c.isolate, v.AsBytes());
  auto ref = v.AsRef();
  if (!ref) return v8::Null(c.isolate);
  if (auto s = std::dynamic_pointer_cast<ScriptValueRef>(ref)) {
    // A script value is handed back just to the environment it came from, and while that is alive;
    // otherwise the script sees null.
    if (s->env() == c.env && s->alive()) return s->Get();
    return v8::Null(c.isolate);
  }
  // A component in the slot: its own wrapper, null once destroyed.
  if (auto cr = std::dynamic_pointer_cast<engine::ComponentRef>(ref))
    return Conv<engine::Component*>::To(c, cr->Get());
  // A bound reference type: wrap it under its own record when it has one.
  if (const TypeInfo* t = Registry::ByType(typeid(*ref))) {
    // The cast gives the address of the complete object, the same key IdentityKey computes for
    // polymorphic types, so an object reached through an Object slot and through a typed member
    // shares one wrapper.
    const void* key = dynamic_cast<const void*>(ref.get());
    return Wrap(c, key, [&] {
      auto* b = new RefObjectBox(ref);
      b->type = t;
      b->key = key;
      return b;
    });
  }
  const void* key = dynamic_cast<const void*>(ref.get());
  return Wrap(c, key, [&] {
    auto* b = new SharedBox<engine::RefObject>(ref);
    b->type = InfoOf<engine::RefObject>();
    b->key = key;
    return b;
  });
}

// Reference objects without a record of their own.
ENGINE_JS_CLASS(engine::RefObject, "RefObject") {
  // Bound types that name RefObject as their base also get this method, through the prototype
  // chain.
  c.Method("ToString", [](engine::RefObject& self) { return self.ToString(); });
}

}  // namespace engine::js
