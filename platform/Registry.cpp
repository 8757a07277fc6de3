/*
 * Provides the process-wide registry and an in-memory registry made of two trees of keys, one per
 * root. The process-wide registry is built from the system view on first use unless one was set.
 * Paths are split on backslashes and each part is matched by its lower-case form, so
 * "Software\GPL" and "software\gpl\" reach the same key. Make creates missing keys along the way,
 * while Find only walks and returns null at the first missing part.
 */
#include "platform/Registry.h"

#include "platform/SystemRegistry.h"

namespace {

std::shared_ptr<Registry>& CurrentRegistry()
{
    // Setting it to null makes the next Current() build the system view again.
    static std::shared_ptr<Registry> registry;
    return registry;
}

// Skipping empty parts ignores leading, trailing or doubled separators, and an empty path names
// the root key itself.
QStringList SplitPath(const QString& path) { return path.split('\\', Qt::SkipEmptyParts); }

}  // namespace

Registry& Registry::Current()
{
    auto& current = CurrentRegistry();
    if (!current)
        current = SystemRegistry::Build();
    return *current;
}

void Registry::SetCurrent(std::shared_ptr<Registry> registry) { CurrentRegistry() = std::move(registry); }

MemoryRegistry::Key* MemoryRegistry::Find(RegistryRoot root, const QString& path)
{
    // Every root other than LocalMachine goes to the ClassesRoot tree.
    Key* key = root == RegistryRoot::LocalMachine ? &m_localMachine : &m_classesRoot;
    for (const QString& part : SplitPath(path)) {
        auto it = key->children.find(part.toLower());
        if (it == key->children.end())
            return nullptr;
        key = &it.value();
    }
    return key;
}

const MemoryRegistry::Key* MemoryRegistry::Find(RegistryRoot root, const QString& path) const
{
    // The non-const Find only reads, so the const overload reuses it.
    return const_cast<MemoryRegistry*>(this)->Find(root, path);
}

MemoryRegistry::Key* MemoryRegistry::Make(RegistryRoot root, const QString& path)
{
    Key* key = root == RegistryRoot::LocalMachine ? &m_localMachine : &m_classesRoot;
    for (const QString& part : SplitPath(path)) {
        const QString lower = part.toLower();
        auto it = key->children.find(lower);
        if (it == key->children.end()) {
            // QMap iterates sorted by key, so insertion order is recorded separately for
            // SubKeyNames. The first spelling added is kept as the listed name.
            key->childOrder << lower;
            it = key->children.insert(lower, Key{part, {}, {}, {}});
        }
        key = &it.value();
    }
    return key;
}

void MemoryRegistry::AddKey(RegistryRoot root, const QString& path) { Make(root, path); }

void MemoryRegistry::SetString(RegistryRoot root, const QString& path, const QString& name, const QString& value)
{
    // Any earlier value with the same name in any letter case is replaced, whatever its type.
    Make(root, path)->values.insert(name.toLower(), QVariant(value));
}

void MemoryRegistry::SetInteger(RegistryRoot root, const QString& path, const QString& name, quint32 value)
{
    Make(root, path)->values.insert(name.toLower(), QVariant(value));
}

void MemoryRegistry::SetBinary(RegistryRoot root, const QString& path, const QString& name, const QByteArray& value)
{
    Make(root, path)->values.insert(name.toLower(), QVariant(value));
}

bool MemoryRegistry::KeyExists(RegistryRoot root, const QString& path) const { return Find(root, path) != nullptr; }

QStringList MemoryRegistry::SubKeyNames(RegistryRoot root, const QString& path) const
{
    QStringList names;
    if (const Key* key = Find(root, path)) {
        for (const QString& lower : key->childOrder)
            names << key->children.value(lower).name;
    }
    return names;
}

RegistryValueType MemoryRegistry::ValueType(RegistryRoot root, const QString& path, const QString& name) const
{
    const Key* key = Find(root, path);
    if (!key)
        return RegistryValueType::Missing;
    auto it = key->values.find(name.toLower());
    if (it == key->values.end())
        return RegistryValueType::Missing;
    // The stored QVariant decides the type: QString comes from SetString and UInt from SetInteger.
    // Anything else, such as the QByteArray from SetBinary, counts as Binary.
    switch (it->typeId()) {
    case QMetaType::QString: return RegistryValueType::String;
    case QMetaType::UInt: return RegistryValueType::Integer;
    default: return RegistryValueType::Binary;
    }
}

QString MemoryRegistry::ReadString(RegistryRoot root, const QString& path, const QString& name) const
{
    // Missing and non-string values both read as an empty string; only ValueType tells them apart
    // from a stored empty string.
    if (ValueType(root, path, name) != RegistryValueType::String)
        return {};
    return Find(root, path)->values.value(name.toLower()).toString();
}
