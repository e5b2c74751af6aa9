/*
 * Registers each scope with its context under a fresh id. On destruction or release(), the scope
 * hands what it holds to the context's scopeEnded; Active swaps the scope in as the active one and
 * restores the previous one.
 */
#include "Persistence/ReadScope.h"

ReadScope::ReadScope(ModelContext& context) : m_context(&context), m_id(context.m_nextScopeId++)
{
    context.m_scopes.emplace(m_id, this);
}

ReadScope::~ReadScope()
{
    // m_context is a QPointer, null once the context is gone, and then there is nothing to hand
    // back.
    if (!m_context)
        return;
    if (m_context->m_activeScope == this)
        m_context->m_activeScope = nullptr;
    m_context->m_scopes.erase(m_id);
    m_context->scopeEnded(*this, std::move(m_held));
}

void ReadScope::release()
{
    if (m_context)
        m_context->scopeEnded(*this, std::exchange(m_held, {}));
}

ReadScope::Active::Active(ReadScope& scope) : m_context(scope.m_context), m_previous(nullptr)
{
    if (!m_context)
        return;
    m_previous = m_context->m_activeScope;
    m_context->m_activeScope = &scope;
}

ReadScope::Active::~Active()
{
    if (m_context)
        m_context->m_activeScope = m_previous;
}
