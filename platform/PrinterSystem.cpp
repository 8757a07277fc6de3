/*
 * Keeps the process-wide list of printer drivers, which starts as one built-in PostScript printer,
 * together with a default printer name and an optional selected index. Name lookups ignore letter
 * case and return the first match. Current() prefers the selected index and otherwise falls back
 * to the default name. Removing a printer shifts the selected index so that it keeps pointing at
 * the same driver.
 */
#include "platform/PrinterSystem.h"

#include "platform/PostScriptPrinter.h"

PrinterSystem::PrinterSystem() { Reset(); }

PrinterSystem& PrinterSystem::Instance()
{
    static PrinterSystem system;
    return system;
}

QString PrinterSystem::BuiltInPrinterName() { return QStringLiteral("Kalvinora PostScript"); }

void PrinterSystem::Reset()
{
    m_printers.clear();
    // After Reset the built-in printer is the only entry, it is at index 0, and nothing is
    // selected.
    m_printers.push_back(std::make_shared<PostScriptPrinter>(BuiltInPrinterName()));
    m_defaultName = BuiltInPrinterName();
    m_current = -1;
}

QStringList PrinterSystem::PrinterNames() const
{
    QStringList names;
    for (const auto& p : m_printers)
        names << p->Name();
    return names;
}

int PrinterSystem::Count() const { return int(m_printers.size()); }

PrinterDriver* PrinterSystem::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_printers[size_t(index)].get();
}

int PrinterSystem::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_printers[size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool PrinterSystem::PrinterExists(const QString& name) const
{
    const int i = IndexOf(name);
    // A listed printer whose driver says CanOpen() is false counts as missing.
    return i >= 0 && At(i)->CanOpen();
}

// The stored name is kept even when no printer matches it; it then reads as empty.
QString PrinterSystem::DefaultPrinterName() const { return IndexOf(m_defaultName) >= 0 ? m_defaultName : QString(); }

void PrinterSystem::SetDefaultPrinterName(const QString& name) { m_defaultName = name; }

// An out-of-range index clears the selection; it is not clamped.
void PrinterSystem::SelectCurrent(int index) { m_current = (index >= 0 && index < Count()) ? index : -1; }

int PrinterSystem::CurrentIndex() const { return m_current; }

PrinterDriver* PrinterSystem::Current() const
{
    if (m_current >= 0)
        return At(m_current);
    // With no selection, an unknown default name gives IndexOf -1, so At returns nullptr.
    return At(IndexOf(m_defaultName));
}

// Names are not checked, so a later printer with an existing name is shadowed by the earlier one.
void PrinterSystem::AddPrinter(std::shared_ptr<PrinterDriver> printer) { m_printers.push_back(std::move(printer)); }

void PrinterSystem::RemovePrinter(const QString& name)
{
    const int i = IndexOf(name);
    if (i < 0)
        return;
    m_printers.erase(m_printers.begin() + i);
    // For example, with the selection at 3, removing index 1 moves the selection to 2.
    if (m_current == i)
        m_current = -1;
    else if (m_current > i)
        --m_current;
}
