/*
 * Translates a server class between a ClassRegistration and the keys of a Registry: WriteClass and
 * RemoveClass edit the entries, the Find functions rebuild the structures from them. Entries link
 * by identifier, so a ProgID leads to its CLSID, and the class entry leads on to its default
 * interface and type library. Writer and reader share the key builders and kind words, so a change
 * to the stored format has to be made on both sides. Everything here works on the Registry object
 * passed in; saving it is left to the caller.
 */
#include "platform/com/server_registration.h"

#include <filesystem>
#include <sstream>

#include "platform/basic/ascii_case.h"
#include "platform/basic/runtime_error.h"

namespace kq::com {

namespace {

const char* KindWord(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::Method:
      return "method";
    case InvokeKind::PropertyGet:
      return "get";
    case InvokeKind::PropertyPut:
      return "put";
    case InvokeKind::PropertyPutRef:
      return "putref";
  }
  // Reached only by a value outside the four enumerators, such as a combination of their bits.
  return "method";
}

// Searches the words KindWord writes, so the two cannot drift apart; nullopt means the word is
// none of them.
std::optional<InvokeKind> KindFromWord(std::string_view word) {
  for (InvokeKind k : {InvokeKind::Method, InvokeKind::PropertyGet, InvokeKind::PropertyPut,
                       InvokeKind::PropertyPutRef})
    if (EqualsIgnoringAsciiCase(word, KindWord(k))) return k;
  return std::nullopt;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::string ClassKey(const Guid& clsid) { return "CLSID\\" + clsid.ToString(); }
std::string ProgIdKey(const std::string& progId) { return "ProgID\\" + progId; }
std::string InterfaceKey(const Guid& iid) { return "Interface\\" + iid.ToString(); }
std::string TypeLibKey(const Guid& libId) { return "TypeLib\\" + libId.ToString(); }
std::string Version(const TypeLibInfo& lib) {
  return std::to_string(lib.major) + "." + std::to_string(lib.minor);
}

// Members are stored as blank-separated "name:kind" words, so a blank or colon inside a name would
// make the list read back differently.
void CheckMemberName(const std::string& name) {
  if (name.empty() || name.find_first_of(" \t:") != std::string::npos)
    throw RuntimeError(ErrorNumber::kInvalidCall, "Invalid member name \"" + name + "\"");
}

// Tells a missing entry (nullopt) from a malformed one, which raises an error naming the registry
// file, the key and the text found there.
std::optional<Guid> GuidAt(const Registry& registry, const std::string& key) {
  std::optional<std::string> text = registry.Get(key);
  if (!text) return std::nullopt;
  try {
    return Guid::Parse(*text);
  } catch (const RuntimeError&) {
    throw RuntimeError(ErrorNumber::kInvalidCall, "Registry " + registry.path().string() + ": \"" +
                                                      key + "\" is not an identifier: \"" + *text +
                                                      "\"");
  }
}

// The folder a registry's relative library paths start from: the registry file's own.
std::filesystem::path RegistryFolder(const Registry& registry) {
  if (registry.path().empty()) return {};
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(registry.path(), ec);
  if (ec) return {};
  // Resolves symbolic links but does not need the file to exist yet. On failure the result is an
  // empty path, which callers take as "leave library paths as they are".
  return std::filesystem::weakly_canonical(absolute, ec).parent_path();
}

// Only an explicit "./" or "../" at the start counts; a bare "x.so" or an absolute path is used as
// stored.
bool IsRelativeToTheRegistry(std::string_view stored) {
  return stored.rfind("./", 0) == 0 || stored.rfind("../", 0) == 0;
}

// A library inside the tree the registry belongs to (the folder above the registry's own:
// an installation's root for its system/registry) is written relative to the registry's
// folder ("../bin/x.so"), so that a copy of the whole tree runs its own libraries and never
// the original's. A library elsewhere keeps its path as given.
std::string StoredLibraryPath(const Registry& registry, const std::string& library) {
  const std::filesystem::path folder = RegistryFolder(registry);
  if (library.empty() || folder.empty()) return library;
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::weakly_canonical(library, ec);
  if (ec) return library;
  const std::filesystem::path inTree = path.lexically_relative(folder.parent_path());
  // With the registry at /app/system/registry, /app/bin/x.so gives "bin/x.so" here and is inside
  // the tree, while /opt/x.so gives "../opt/x.so" and is kept as given. The result is empty when
  // one path is absolute and the other is not.
  if (inTree.empty() || *inTree.begin() == "..") return library;
  const std::string relative = path.lexically_relative(folder).string();
  // A library in the registry's own folder comes out as plain "x.so"; the "./" marks it so that
  // ResolvedLibraryPath recognises it.
  return IsRelativeToTheRegistry(relative) ? relative : "./" + relative;
}

// Reverses StoredLibraryPath: from the folder /app/system, "../bin/x.so" becomes /app/bin/x.so.
// The ".." is removed textually, without looking at the disk.
std::string ResolvedLibraryPath(const Registry& registry, const std::string& stored) {
  const std::filesystem::path folder = RegistryFolder(registry);
  if (!IsRelativeToTheRegistry(stored) || folder.empty()) return stored;
  return (folder / stored).lexically_normal().string();
}

// Returns the first well-formed version in file order, not the highest; entries whose version does
// not parse are passed over.
std::optional<TypeLibInfo> FindTypeLib(const Registry& registry, const Guid& libId) {
  std::string root = TypeLibKey(libId);
  for (const auto& [key, value] : registry.Tree(root)) {
    // The version entry is the one directly below the library's key: "<root>\1.0".
    std::string_view rest = std::string_view(key).substr(root.size());
    // Skips the library's own key, where nothing is left after the root, and deeper keys such as
    // "\1.0\Path".
    if (rest.size() < 2 || rest.find('\\', 1) != std::string_view::npos) continue;
    std::string version(rest.substr(1));
    size_t dot = version.find('.');
    if (dot == std::string::npos) continue;
    TypeLibInfo lib;
    lib.libId = libId;
    lib.name = value;
    try {
      lib.major = std::stoi(version.substr(0, dot));
      lib.minor = std::stoi(version.substr(dot + 1));
    } catch (const std::exception&) {
      continue;
    }
    lib.path = ResolvedLibraryPath(registry, registry.Get(key + "\\Path").value_or(""));
    return lib;
  }
  return std::nullopt;
}

}  // namespace

void RemoveClass(Registry& registry, const ClassRegistration& reg) {
  registry.RemoveTree(ClassKey(reg.clsid));
  if (!reg.progId.empty()) {
    std::optional<std::string> owner = registry.Get(ProgIdKey(reg.progId) + "\\CLSID");
    // The ProgID goes only while it still points at this class; one that another class has since
    // taken over stays.
    if (owner && EqualsIgnoringAsciiCase(*owner, reg.clsid.ToString()))
      registry.RemoveTree(ProgIdKey(reg.progId));
  }
  if (!reg.defaultInterface.name.empty())
    registry.RemoveTree(InterfaceKey(reg.defaultInterface.iid));
  if (!reg.typeLib.name.empty()) registry.RemoveTree(TypeLibKey(reg.typeLib.libId));
}

void WriteClass(Registry& registry, const ClassRegistration& reg) {
  // A backslash would split the ProgID into further key levels, and "=" would end the key early.
  if (reg.progId.find_first_of("\\= \t") != std::string::npos)
    throw RuntimeError(ErrorNumber::kInvalidCall, "Invalid ProgID \"" + reg.progId + "\"");
  for (const MemberInfo& m : reg.defaultInterface.members) CheckMemberName(m.name);
  // Edits a copy, so that a refused entry leaves the registry as it was.
  Registry edited = registry;
  // Clears what an earlier registration left under the same identifiers. Without this, an old type
  // library version "1.0" would stay ahead of a new "1.1" in the file, and FindTypeLib would
  // return the old one.
  RemoveClass(edited, reg);

  const std::string cls = ClassKey(reg.clsid);
  edited.Set(cls, reg.className);
  edited.Set(cls + "\\ProgID", reg.progId);
  edited.Set(cls + "\\InprocServer32", StoredLibraryPath(registry, reg.libraryPath));
  edited.Set(cls + "\\InprocServer32\\ThreadingModel", reg.threadingModel);
  if (!reg.typeLib.name.empty()) edited.Set(cls + "\\TypeLib", reg.typeLib.libId.ToString());
  const InterfaceInfo& itf = reg.defaultInterface;
  if (!itf.name.empty()) edited.Set(cls + "\\DefaultInterface", itf.iid.ToString());

  if (!reg.progId.empty()) {
    edited.Set(ProgIdKey(reg.progId), reg.className);
    edited.Set(ProgIdKey(reg.progId) + "\\CLSID", reg.clsid.ToString());
  }

  if (!itf.name.empty()) {
    const std::string key = InterfaceKey(itf.iid);
    edited.Set(key, itf.name);
    std::string flags;
    // Joins the words that apply with single blanks, so hidden and dual without oleautomation give
    // "hidden dual"; FindInterface splits them again.
    auto flag = [&](bool on, const char* word) {
      if (!on) return;
      if (!flags.empty()) flags += ' ';
      flags += word;
    };
    flag(itf.hidden, "hidden");
    flag(itf.dual, "dual");
    flag(itf.oleAutomation, "oleautomation");
    edited.Set(key + "\\Flags", flags);
    std::string members;
    for (const MemberInfo& m : itf.members) {
      if (!members.empty()) members += ' ';
      members += m.name + ":" + KindWord(m.kind);
    }
    edited.Set(key + "\\Members", members);
    if (!reg.typeLib.name.empty()) {
      edited.Set(key + "\\TypeLib", reg.typeLib.libId.ToString());
      edited.Set(key + "\\TypeLib\\Version", Version(reg.typeLib));
    }
  }

  if (!reg.typeLib.name.empty()) {
    const std::string key = TypeLibKey(reg.typeLib.libId) + "\\" + Version(reg.typeLib);
    edited.Set(key, reg.typeLib.name);
    edited.Set(key + "\\Path", StoredLibraryPath(registry, reg.typeLib.path));
  }
  // The caller's registry changes only here, after every Set has succeeded.
  registry = std::move(edited);
}

// Unknown flag words are ignored, but an unknown member kind raises, since the member could not be
// described correctly.
std::optional<InterfaceInfo> FindInterface(const Registry& registry, const Guid& iid) {
  const std::string key = InterfaceKey(iid);
  std::optional<std::string> name = registry.Get(key);
  if (!name) return std::nullopt;
  InterfaceInfo info;
  info.name = *name;
  info.iid = iid;
  for (const std::string& w : Words(registry.Get(key + "\\Flags").value_or(""))) {
    info.hidden = info.hidden || EqualsIgnoringAsciiCase(w, "hidden");
    info.dual = info.dual || EqualsIgnoringAsciiCase(w, "dual");
    info.oleAutomation = info.oleAutomation || EqualsIgnoringAsciiCase(w, "oleautomation");
  }
  for (const std::string& w : Words(registry.Get(key + "\\Members").value_or(""))) {
    size_t colon = w.rfind(':');
    std::optional<InvokeKind> kind =
        colon == std::string::npos ? InvokeKind::Method : KindFromWord(w.substr(colon + 1));
    if (!kind)
      throw RuntimeError(ErrorNumber::kInvalidCall,
                         "Registry " + registry.path().string() + ": \"" + key +
                             "\\Members\" has an unknown kind in \"" + w + "\"");
    info.members.push_back(MemberInfo{w.substr(0, colon), *kind});
  }
  return info;
}

std::optional<ClassRegistration> FindClass(const Registry& registry, const Guid& clsid) {
  const std::string cls = ClassKey(clsid);
  // The class counts as registered when any entry exists at or below its key; single missing
  // values are then read as empty text.
  if (registry.Tree(cls).empty()) return std::nullopt;
  ClassRegistration reg;
  reg.clsid = clsid;
  reg.className = registry.Get(cls).value_or("");
  reg.progId = registry.Get(cls + "\\ProgID").value_or("");
  reg.libraryPath = ResolvedLibraryPath(registry, registry.Get(cls + "\\InprocServer32").value_or(""));
  reg.threadingModel = registry.Get(cls + "\\InprocServer32\\ThreadingModel").value_or("");
  if (std::optional<Guid> libId = GuidAt(registry, cls + "\\TypeLib"))
    reg.typeLib = FindTypeLib(registry, *libId).value_or(TypeLibInfo{});
  if (std::optional<Guid> iid = GuidAt(registry, cls + "\\DefaultInterface"))
    reg.defaultInterface = FindInterface(registry, *iid).value_or(InterfaceInfo{});
  return reg;
}

// Gives nullopt both for an unknown ProgID and for one whose CLSID has no class entries.
std::optional<ClassRegistration> FindClassByProgId(const Registry& registry,
                                                   const std::string& progId) {
  std::optional<Guid> clsid = GuidAt(registry, ProgIdKey(progId) + "\\CLSID");
  if (!clsid) return std::nullopt;
  return FindClass(registry, *clsid);
}

}  // namespace kq::com
