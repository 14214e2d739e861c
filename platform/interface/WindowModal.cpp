// The registry of shown modal windows. One lock guards it; entries hold the
// windows as keys only, never to call them.
#include "ModalWindows.h"

#include <algorithm>
#include <mutex>

namespace Interface {

namespace {

struct ModalEntry
{
	const BWindow* modal;
	Display::WindowId id;
	bool appModal;
	std::vector<const BWindow*> subset;
};

std::mutex sLock;
std::vector<ModalEntry> sModals;

} // namespace

void RegisterModal(BWindow* modal, Display::WindowId id, bool appModal,
                   const std::vector<BWindow*>& subset)
{
	std::lock_guard<std::mutex> lock(sLock);
	auto it = std::find_if(sModals.begin(), sModals.end(),
	                       [modal](const ModalEntry& entry) { return entry.modal == modal; });
	ModalEntry entry{modal, id, appModal, {subset.begin(), subset.end()}};
	if (it != sModals.end())
		*it = std::move(entry);
	else
		sModals.push_back(std::move(entry));
}

void UnregisterModal(BWindow* modal)
{
	std::lock_guard<std::mutex> lock(sLock);
	sModals.erase(std::remove_if(sModals.begin(), sModals.end(),
	                             [modal](const ModalEntry& entry) { return entry.modal == modal; }),
	              sModals.end());
}

Display::WindowId BlockingModal(const BWindow* window)
{
	std::lock_guard<std::mutex> lock(sLock);
	// The newest modal window first: it is the one on top.
	for (auto it = sModals.rbegin(); it != sModals.rend(); ++it) {
		if (it->modal == window)
			return Display::kNoWindow;
		bool inSubset = std::find(it->subset.begin(), it->subset.end(), window) != it->subset.end();
		if (it->appModal || inSubset)
			return it->id;
	}
	return Display::kNoWindow;
}

bool IsBlockedInput(uint32 what)
{
	return what == B_MOUSE_DOWN || what == B_MOUSE_UP || what == B_KEY_DOWN || what == B_KEY_UP ||
	       what == B_MOUSE_WHEEL_CHANGED;
}

} // namespace Interface
