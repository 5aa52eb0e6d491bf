/*
 * Routes status calls to progress objects. Every thread has its own stack of them, picked by the
 * calling thread's id: a begin pushes a new progress, position and increment calls go to the top
 * one, and an end pops and deletes it. So a begin and its end must come from the same thread. The
 * mutex guards the stacks, while mp_instance holds the one listener in force.
 */
#include "base/logging/MStatusCallbackToMProgressImpl.h"

#include <string>

#include "base/text/CHvnResource.h"
#include "common/progress/MProgress.h"
#include "platform/win/Format.h"
#include "platform/win/modules/Module.h"
#include "platform/win/system/Threads.h"

MStatusCallbackToMProgressImpl::MStatusCallbackToMProgressImpl(bool startListening)
{
    if (startListening)
        StartListen();
}

MStatusCallbackToMProgressImpl::~MStatusCallbackToMProgressImpl()
{
    // Clears the listener only if it is still this object, so destroying an older one leaves a
    // newer registration in place. The exchange overwrites its expected value on failure, hence
    // the local copy.
    IStatusCallback* self = this;
    mp_instance.compare_exchange_strong(self, nullptr);
}

void MStatusCallbackToMProgressImpl::StartListen()
{
    mp_instance = this;
}

void MStatusCallbackToMProgressImpl::StopListen()
{
    mp_instance = nullptr;
}

uint32_t MStatusCallbackToMProgressImpl::GetThreadId()
{
    return GetCurrentThreadId();
}

MProgress* MStatusCallbackToMProgressImpl::CurrentProgress()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto it = m_stacks.find(GetThreadId());
    return it == m_stacks.end() || it->second.empty() ? nullptr : it->second.back();
}

bool MStatusCallbackToMProgressImpl::StatusCount(double position)
{
    MProgress* progress = CurrentProgress();
    if (!progress)
        return false;
    progress->SetCurrentPosition(position);
    return true;
}

bool MStatusCallbackToMProgressImpl::StatusInc(double step)
{
    MProgress* progress = CurrentProgress();
    if (!progress)
        return false;
    progress->Increment(step);
    return true;
}

bool MStatusCallbackToMProgressImpl::StatusGetAbort()
{
    // A Cancel is only heard when the progress window pumps; a step that asks without
    // reporting progress would otherwise never hear it.
    if (MProgress* progress = CurrentProgress())
        progress->RefreshWhenDue();
    return MProgressManager::GetAbortFlag();
}

void MStatusCallbackToMProgressImpl::StatusBegin(double first, double second, unsigned id, va_list args)
{
    std::wstring text;
    const wchar_t* direct = nullptr;
    if (id != 0) {
        // With a buffer size of 0, LoadStringW yields a pointer into the resource itself. That
        // text need not end in a null, so exactly length characters are copied.
        const int length = LoadStringW(CHvnResource::mh_AppInstance, id, reinterpret_cast<LPWSTR>(&direct), 0);
        if (length > 0 && direct)
            text.assign(direct, static_cast<size_t>(length));
    }
    STATUS_BEGINV(first, second, text.c_str(), args);
}

void MStatusCallbackToMProgressImpl::StatusBegin(double first, double second, const wchar_t* format, va_list args)
{
    auto* progress = new MProgress(first, second, false);
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // Pushed before the text is set and the range begun, so a status call from this thread
        // meanwhile reaches this progress.
        m_stacks[GetThreadId()].push_back(progress);
    }
    if (format)
        progress->SetText(hvn::win::VFormatW(format, args).c_str());
    progress->Begin(first, second);
}

void MStatusCallbackToMProgressImpl::StatusEnd()
{
    MProgress* progress = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = m_stacks.find(GetThreadId());
        if (it == m_stacks.end() || it->second.empty())
            return;
        progress = it->second.back();
        it->second.pop_back();
    }
    // Deleted after the lock is released, so the destructor runs without holding up other threads.
    delete progress;
}
