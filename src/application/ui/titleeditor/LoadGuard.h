#pragma once

// A flag with a depth count, held while a state or an item is being loaded or an undo step recorded. Slots that would
// record a change do nothing while it is held. Nested holders keep it set until the outermost one leaves.
class LoadGuard
{
public:
    bool isSet() const { return m_set; }
    int depth() const { return m_depth; }

    void enter()
    {
        if (m_depth++ == 0)
            m_set = true;
    }
    void leave()
    {
        if (m_depth > 0 && --m_depth == 0)
            m_set = false;
    }

    // Holds the guard for the lifetime of the scope.
    class Scope
    {
    public:
        explicit Scope(LoadGuard& guard)
            : m_guard(guard)
        {
            m_guard.enter();
        }
        ~Scope() { m_guard.leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LoadGuard& m_guard;
    };

private:
    bool m_set = false;
    int m_depth = 0;
};
