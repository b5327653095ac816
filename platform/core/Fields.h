#pragma once
// Data-set fields. Each component lists its fields once, in VisitFields; that one list drives
// copying templates, loading from content files and writing state out.
//
//   void VisitFields(FieldVisitor& v) override {
//     v("speed", speed);
//     v("target", target);  // Ref<Transform>: remapped into the copy when inside the tree
//   }
//
// Supported field types: bool, int, int64_t, float, double, std::string, Vec2, Vec3, Quat,
// Color, enums (as integers), Ref<T>, std::vector<T> of any supported T, and structs that have
// a `void VisitFields(FieldVisitor&)` member.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Object.h"
#include "platform/math/Math.h"

namespace Tarvio::Engine {

class GameObject;
class Component;
class Transform;
class FieldVisitor;

/// Maps an object of the source tree to its copy; objects outside the tree map to themselves.
struct RefRemap {
  virtual ~RefRemap() = default;
  virtual Object* Map(Object* source) const = 0;
};

/// What a reference field asks of the object it names.
struct RefTarget {
  enum class Kind { GameObject, Transform, Component } kind;
  bool (*accepts)(const Object*);  // for Kind::Component: is it the wanted type
  const char* typeName;
};

/// Context for reading fields from JSON: names the file for errors and resolves references.
class FieldReader {
 public:
  virtual ~FieldReader() = default;
  /// Records an error about the field at the current path; loading fails once any is recorded.
  virtual void Error(const std::string& message) = 0;
  /// Asks for `spec` (a path string or an object such as {"template": "..."}) to be resolved
  /// once the whole tree exists; `assign` receives the object (or null for a JSON null).
  virtual void DeferRef(const Json& spec, const RefTarget& target,
                        std::function<void(Object*)> assign) = 0;
  /// Steps into `part` of the current field: a field name, or "[3]" for an element.
  void PushPath(std::string_view part) {
    marks_.push_back(path_.size());
    if (!path_.empty() && (part.empty() || part.front() != '[')) path_ += '.';
    path_ += part;
  }
  void PopPath() {
    path_.resize(marks_.back());
    marks_.pop_back();
  }
  /// "spawn.items[2].clip": the parts pushed, joined.
  const std::string& Path() const { return path_; }

 private:
  // Kept joined, with where each part began: fields are read far more often than they fail.
  std::string path_;
  std::vector<size_t> marks_;
};

/// Context for writing fields to JSON: turns a referenced object into a JSON description.
class FieldWriter {
 public:
  virtual ~FieldWriter() = default;
  virtual Json RefToJson(const Object* target) const = 0;
};

/// Per-type operations behind one field.
struct FieldOps {
  const char* typeName;
  void (*copy)(void* dst, const void* src, const RefRemap& remap);
  void (*read)(void* dst, const Json& json, FieldReader& reader);
  void (*write)(const void* src, Json& out, const FieldWriter& writer);
};

template <class T, class Enable = void>
struct FieldTraits;  // specialised per supported type below

template <class T>
const FieldOps& OpsFor();

class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char* name, void* ptr, const FieldOps& ops) = 0;

  template <class T>
  void operator()(const char* name, T& value) {
    Field(name, &value, OpsFor<T>());
  }
};

// ---- visiting helpers used by the engine ----------------------------------------------------

/// Copies every field of `src` into `dst` (same dynamic type), remapping references. False when
/// the two listed different fields (a VisitFields that depends on state): copying stops there.
template <class V>
bool CopyFields(V& dst, V& src, const RefRemap& remap);
/// Reads every field present in `json` (an object); absent fields keep their values. A key that
/// names no field is an error, unless it is listed in `reservedKeys`.
void ReadFields(const std::function<void(FieldVisitor&)>& visit, const Json& json,
                FieldReader& reader, std::initializer_list<std::string_view> reservedKeys = {});
Json WriteFields(const std::function<void(FieldVisitor&)>& visit, const FieldWriter& writer);

namespace detail {
void ReadError(FieldReader& reader, const char* expected, const Json& got);
Object* ResolveRefFor(Object* found, const RefTarget& target);
bool IsGameObject(const Object* o);
bool IsTransform(const Object* o);

// Records each field in order, for the second pass of a copy. Typical components fit the inline
// slots, so copying one allocates nothing.
class FieldAddressRecorder final : public FieldVisitor {
 public:
  struct Entry {
    const char* name;
    void* ptr;
    const FieldOps* ops;
  };
  void Field(const char* name, void* ptr, const FieldOps& ops) override {
    // Runs for every field of every copied component: the spill stays out of line.
    if (size_ < kInline) [[likely]] {
      inline_[size_++] = {name, ptr, &ops};
      return;
    }
    Spill(name, ptr, ops);
  }
  size_t size() const { return size_; }
  const Entry& operator[](size_t i) const {
    return i < kInline ? inline_[i] : overflow_[i - kInline];
  }
  void Clear() {
    size_ = 0;
    overflow_.clear();
  }

 private:
  static constexpr size_t kInline = 16;
  void Spill(const char* name, void* ptr, const FieldOps& ops);
  Entry inline_[kInline];
  std::vector<Entry> overflow_;
  size_t size_ = 0;
};
// Copies into the fields of the destination from the recorded ones. A field whose name or type
// differs from the recorded one at its position stops the copy: copying a string onto a float
// would write through the wrong type.
class FieldCopier final : public FieldVisitor {
 public:
  FieldCopier(const FieldAddressRecorder& src, const RefRemap& remap) : src_(src), remap_(remap) {}
  void Field(const char* name, void* ptr, const FieldOps& ops) override {
    if (!mismatch_ && next_ < src_.size()) [[likely]] {
      const FieldAddressRecorder::Entry& e = src_[next_];
      // The same literal on both sides in all but odd cases; the text is compared only then.
      if (e.ops == &ops && (e.name == name || SameName(e.name, name))) [[likely]] {
        ++next_;
        ops.copy(ptr, e.ptr, remap_);
        return;
      }
    }
    if (!mismatch_) mismatch_ = name;
  }
  /// Null when both sides listed the same fields; else the first field that differed.
  const char* Mismatch() const {
    if (mismatch_) return mismatch_;
    return next_ < src_.size() ? src_[next_].name : nullptr;
  }

 private:
  static bool SameName(const char* a, const char* b);
  const FieldAddressRecorder& src_;
  const RefRemap& remap_;
  size_t next_ = 0;
  const char* mismatch_ = nullptr;
};
}  // namespace detail

template <class V>
bool CopyFields(V& dst, V& src, const RefRemap& remap) {
  detail::FieldAddressRecorder rec;
  src.VisitFields(rec);
  detail::FieldCopier copier(rec, remap);
  dst.VisitFields(copier);
  return copier.Mismatch() == nullptr;
}

// ---- traits ---------------------------------------------------------------------------------

template <class T>
struct PlainFieldTraits {
  static void Copy(T& dst, const T& src, const RefRemap&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainFieldTraits<bool> {
  static constexpr const char* kName = "bool";
  static void Read(bool& v, const Json& j, FieldReader& r) {
    if (j.is_boolean())
      v = j.get<bool>();
    else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1))
      v = j.get<int64_t>() == 1;
    else
      detail::ReadError(r, kName, j);
  }
  static void Write(const bool& v, Json& out, const FieldWriter&) { out = v; }
};

namespace detail {
/// Reads an integral JSON number into T, refusing values T cannot hold and non-integral reals.
template <class T>
bool ReadInteger(T& v, const Json& j, FieldReader& r) {
  using L = std::numeric_limits<T>;
  if (j.is_number_unsigned()) {
    uint64_t x = j.get<uint64_t>();
    if (x > static_cast<uint64_t>(L::max())) return ReadError(r, "integer in range", j), false;
    v = static_cast<T>(x);
    return true;
  }
  if (j.is_number_integer()) {
    int64_t x = j.get<int64_t>();
    if (x < static_cast<int64_t>(L::min()) ||
        (x > 0 && static_cast<uint64_t>(x) > static_cast<uint64_t>(L::max())))
      return ReadError(r, "integer in range", j), false;
    v = static_cast<T>(x);
    return true;
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // Compare in double before converting: an out-of-range conversion is undefined.
    constexpr double lo = static_cast<double>(L::min());
    constexpr double hi = static_cast<double>(L::max());
    if (d != std::trunc(d)) return ReadError(r, "integer", j), false;
    if (!(d >= lo && d <= hi)) return ReadError(r, "integer in range", j), false;
    v = static_cast<T>(d);
    return true;
  }
  ReadError(r, "integer", j);
  return false;
}
}  // namespace detail

template <class T>
struct IntegerFieldTraits : PlainFieldTraits<T> {
  static void Read(T& v, const Json& j, FieldReader& r) { detail::ReadInteger(v, j, r); }
  static void Write(const T& v, Json& out, const FieldWriter&) { out = v; }
};
template <>
struct FieldTraits<int> : IntegerFieldTraits<int> {
  static constexpr const char* kName = "int";
};
template <>
struct FieldTraits<int64_t> : IntegerFieldTraits<int64_t> {
  static constexpr const char* kName = "int64";
};

template <class T>
struct RealFieldTraits : PlainFieldTraits<T> {
  static void Read(T& v, const Json& j, FieldReader& r) {
    if (!j.is_number()) return detail::ReadError(r, "number", j);
    double d = j.get<double>();
    if (!std::isfinite(static_cast<T>(d))) return detail::ReadError(r, "finite number", j);
    v = static_cast<T>(d);
  }
  static void Write(const T& v, Json& out, const FieldWriter&) { out = v; }
};
template <>
struct FieldTraits<float> : RealFieldTraits<float> {
  static constexpr const char* kName = "float";
};
template <>
struct FieldTraits<double> : RealFieldTraits<double> {
  static constexpr const char* kName = "double";
};

template <>
struct FieldTraits<std::string> : PlainFieldTraits<std::string> {
  static constexpr const char* kName = "string";
  static void Read(std::string& v, const Json& j, FieldReader& r) {
    if (j.is_string())
      v = j.get<std::string>();
    else
      detail::ReadError(r, kName, j);
  }
  static void Write(const std::string& v, Json& out, const FieldWriter&) { out = v; }
};

namespace detail {
bool ReadFloats(const Json& j, float* out, int n, FieldReader& r, const char* what);
}  // namespace detail

template <>
struct FieldTraits<Vec2> : PlainFieldTraits<Vec2> {
  static constexpr const char* kName = "Vec2";
  static void Read(Vec2& v, const Json& j, FieldReader& r) {
    float f[2];
    if (detail::ReadFloats(j, f, 2, r, "[x, y]")) v = {f[0], f[1]};
  }
  static void Write(const Vec2& v, Json& out, const FieldWriter&) { out = Json::array({v.x, v.y}); }
};
template <>
struct FieldTraits<Vec3> : PlainFieldTraits<Vec3> {
  static constexpr const char* kName = "Vec3";
  static void Read(Vec3& v, const Json& j, FieldReader& r) {
    float f[3];
    if (detail::ReadFloats(j, f, 3, r, "[x, y, z]")) v = {f[0], f[1], f[2]};
  }
  static void Write(const Vec3& v, Json& out, const FieldWriter&) {
    out = Json::array({v.x, v.y, v.z});
  }
};
/// Rotations read as Euler degrees [x, y, z] or a quaternion {"x","y","z","w"}.
template <>
struct FieldTraits<Quat> : PlainFieldTraits<Quat> {
  static constexpr const char* kName = "Quat";
  static void Read(Quat& v, const Json& j, FieldReader& r);
  static void Write(const Quat& v, Json& out, const FieldWriter&) {
    out = Json{{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}};
  }
};
/// Colours read as [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB[AA]".
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color> {
  static constexpr const char* kName = "Color";
  static void Read(Color& v, const Json& j, FieldReader& r);
  static void Write(const Color& v, Json& out, const FieldWriter&) {
    out = Json::array({v.r, v.g, v.b, v.a});
  }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainFieldTraits<E> {
  static constexpr const char* kName = "enum";
  static void Read(E& v, const Json& j, FieldReader& r) {
    std::underlying_type_t<E> u{};
    if (detail::ReadInteger(u, j, r)) v = static_cast<E>(u);
  }
  static void Write(const E& v, Json& out, const FieldWriter&) {
    out = static_cast<int64_t>(static_cast<std::underlying_type_t<E>>(v));
  }
};

template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr const char* kName = "reference";
  static const RefTarget& Target() {
    static const RefTarget t = [] {
      if constexpr (std::is_same_v<T, GameObject>) {
        return RefTarget{RefTarget::Kind::GameObject, &detail::IsGameObject, "GameObject"};
      } else if constexpr (std::is_same_v<T, Transform>) {
        return RefTarget{RefTarget::Kind::Transform, &detail::IsTransform, "Transform"};
      } else {
        const char* name = typeid(T).name();
        if constexpr (requires { T::kTypeName; }) name = T::kTypeName.data();
        return RefTarget{RefTarget::Kind::Component,
                         [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; },
                         name};
      }
    }();
    return t;
  }
  static void Copy(Ref<T>& dst, const Ref<T>& src, const RefRemap& remap) {
    T* s = src.Get();
    dst = s ? Ref<T>(static_cast<T*>(remap.Map(s))) : Ref<T>();
  }
  static void Read(Ref<T>& v, const Json& j, FieldReader& r) {
    Ref<T>* slot = &v;
    r.DeferRef(j, Target(), [slot](Object* o) { *slot = Ref<T>(static_cast<T*>(o)); });
  }
  static void Write(const Ref<T>& v, Json& out, const FieldWriter& w) {
    out = w.RefToJson(v.Get());
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr const char* kName = "list";
  // std::vector<bool> packs its elements into bits: it hands out proxies, not bool&, so it is
  // handled by value.
  static constexpr bool kPacked = std::is_same_v<T, bool>;
  static void Copy(std::vector<T>& dst, const std::vector<T>& src, const RefRemap& remap) {
    if constexpr (kPacked) {
      dst = src;
    } else {
      dst.resize(src.size());
      for (size_t i = 0; i < src.size(); ++i) FieldTraits<T>::Copy(dst[i], src[i], remap);
    }
  }
  static void Read(std::vector<T>& v, const Json& j, FieldReader& r) {
    if (!j.is_array()) {
      detail::ReadError(r, "array", j);
      return;
    }
    // Sized once up front: deferred reference slots point into the elements.
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      r.PushPath(std::string("[")
                     .append(std::to_string(i))
                     .append("]"));  // not operator+: GCC 12 -O3 warns -Wrestrict
      if constexpr (kPacked) {
        bool b = false;
        FieldTraits<bool>::Read(b, j[i], r);
        v[i] = b;
      } else {
        FieldTraits<T>::Read(v[i], j[i], r);
      }
      r.PopPath();
    }
  }
  static void Write(const std::vector<T>& v, Json& out, const FieldWriter& w) {
    out = Json::array();
    for (const T& e : v) {
      Json je;
      FieldTraits<T>::Write(e, je, w);
      out.push_back(std::move(je));
    }
  }
};

template <class T>
concept FieldStruct = requires(T& t, FieldVisitor& v) {
  t.VisitFields(v);
}
&&!std::is_base_of_v<Object, T>;

template <FieldStruct T>
struct FieldTraits<T> {
  static constexpr const char* kName = "struct";
  static void Copy(T& dst, const T& src, const RefRemap& remap) {
    CopyFields(dst, const_cast<T&>(src), remap);
  }
  static void Read(T& v, const Json& j, FieldReader& r) {
    if (!j.is_object()) {
      detail::ReadError(r, "object", j);
      return;
    }
    ReadFields([&v](FieldVisitor& fv) { v.VisitFields(fv); }, j, r);
  }
  static void Write(const T& v, Json& out, const FieldWriter& w) {
    out = WriteFields([&v](FieldVisitor& fv) { const_cast<T&>(v).VisitFields(fv); }, w);
  }
};

template <class T>
const FieldOps& OpsFor() {
  using Tr = FieldTraits<T>;
  static const FieldOps ops{
      Tr::kName,
      [](void* d, const void* s, const RefRemap& m) {
        Tr::Copy(*static_cast<T*>(d), *static_cast<const T*>(s), m);
      },
      [](void* d, const Json& j, FieldReader& r) { Tr::Read(*static_cast<T*>(d), j, r); },
      [](const void* s, Json& out, const FieldWriter& w) {
        Tr::Write(*static_cast<const T*>(s), out, w);
      }};
  return ops;
}

}  // namespace Tarvio::Engine
