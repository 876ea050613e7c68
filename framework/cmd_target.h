#pragma once
// Command targets and their per-class command maps.
//
// A class that handles commands derives from CCmdTarget (alongside QObject or
// a widget class if it has one) and overrides GetCommandMap() with a static
// table built once:
//
//   const CommandMap& CTavriskDoc::GetCommandMap() const
//   {
//       static const CommandMap map = CommandMap(&CDocumentBase::GetCommandMap())
//           .on(ID_HIDE_DATA, &CTavriskDoc::OnHideData)
//           .onUpdate(ID_FILE_SEND_MAIL, &CTavriskDoc::OnUpdateFileSendMail);
//       return map;
//   }
//
// Entries are searched in table order, then in the base map. A command entry
// runs the command; an update entry decides how the command's menu item and
// toolbar button look (enabled, checked, removed from its menu, text).

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class CCmdTarget;

// What an update handler says about one command's user-interface items.
class CCmdUI {
public:
    explicit CCmdUI(int id) : m_id(id) {}

    int id() const { return m_id; }

    void Enable(bool enable = true) { m_enabled = enable; }
    // 0 unchecked, 1 checked (the platform's 2, indeterminate, reads as checked).
    void SetCheck(int check = 1) { m_checked = check != 0; }
    void SetText(const QString& text) { m_text = text; }
    // Takes the item out of its menu (the framework also drops one of two
    // separators that would then stand together). Toolbar buttons stay.
    void RemoveFromMenu() { m_removeFromMenu = true; }

    const std::optional<bool>& enabled() const { return m_enabled; }
    const std::optional<bool>& checked() const { return m_checked; }
    const std::optional<QString>& text() const { return m_text; }
    bool removeFromMenu() const { return m_removeFromMenu; }

private:
    int m_id;
    std::optional<bool> m_enabled;
    std::optional<bool> m_checked;
    std::optional<QString> m_text;
    bool m_removeFromMenu = false;
};

class CommandMap {
public:
    using Handler = std::function<void(CCmdTarget&, int id)>;
    using UpdateHandler = std::function<void(CCmdTarget&, CCmdUI&)>;

    explicit CommandMap(const CommandMap* base = nullptr) : m_base(base) {}

    // A member handler: void T::OnSomething().
    template <class T>
    CommandMap& on(int id, void (T::*handler)())
    {
        return addCommand(id, id, [handler](CCmdTarget& target, int) { (self<T>(target).*handler)(); });
    }
    // A member handler for a range of ids, told which one: void T::OnRange(int id).
    template <class T>
    CommandMap& onRange(int first, int last, void (T::*handler)(int))
    {
        return addCommand(first, last, [handler](CCmdTarget& target, int id) { (self<T>(target).*handler)(id); });
    }
    // A free handler (for tables built per object, e.g. around lambdas).
    CommandMap& on(int id, std::function<void()> handler)
    {
        return addCommand(id, id, [h = std::move(handler)](CCmdTarget&, int) { h(); });
    }

    template <class T>
    CommandMap& onUpdate(int id, void (T::*handler)(CCmdUI&))
    {
        return addUpdate(id, id, [handler](CCmdTarget& target, CCmdUI& ui) { (self<T>(target).*handler)(ui); });
    }
    template <class T>
    CommandMap& onUpdateRange(int first, int last, void (T::*handler)(CCmdUI&))
    {
        return addUpdate(first, last, [handler](CCmdTarget& target, CCmdUI& ui) { (self<T>(target).*handler)(ui); });
    }
    CommandMap& onUpdate(int id, std::function<void(CCmdUI&)> handler)
    {
        return addUpdate(id, id, [h = std::move(handler)](CCmdTarget&, CCmdUI& ui) { h(ui); });
    }

    // The first entry for id here or in the base maps; nullptr when none.
    const Handler* findCommand(int id) const;
    const UpdateHandler* findUpdate(int id) const;

private:
    template <class T>
    static T& self(CCmdTarget& target);

    CommandMap& addCommand(int first, int last, Handler handler);
    CommandMap& addUpdate(int first, int last, UpdateHandler handler);

    struct CommandEntry { int first; int last; Handler handler; };
    struct UpdateEntry { int first; int last; UpdateHandler handler; };

    const CommandMap* m_base;
    std::vector<CommandEntry> m_commands;
    std::vector<UpdateEntry> m_updates;
};

class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // The class's command map; the base's is empty.
    virtual const CommandMap& GetCommandMap() const;

    // Runs the handler for id; false when this object has none.
    virtual bool OnCmdMsg(int id);
    // True when this object has a command handler for id.
    virtual bool HandlesCommand(int id) const;
    // Runs the update handler for id into ui; false when this object has none.
    virtual bool OnUpdateCmdUI(CCmdUI& ui);
};

template <class T>
T& CommandMap::self(CCmdTarget& target)
{
    static_assert(std::is_base_of_v<CCmdTarget, T>, "command handlers must belong to a CCmdTarget");
    // The map is the class's own, so the object is a T; the checked cast keeps
    // a table wired to the wrong class from calling into a stranger.
    T* object = dynamic_cast<T*>(&target);
    Q_ASSERT_X(object, "CommandMap", "command map used by an object of another class");
    return *object;
}
