/*
 * Turns the item's draft links and the stored accounts into a one-line summary and, where allowed,
 * a chooser. Draft changes and account changes both end in refresh, which works everything out
 * anew from the item's callbacks and the cached account list. A pick goes through choose to
 * setLink and touches no widget there; the display follows with a later refresh.
 */
#include "pages/common/relationshipsection.h"

#include <QVBoxLayout>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/changenotifier.h"
#include "engine/providers.h"
#include "pages/common/choicefield.h"
#include "pages/common/expandablesection.h"
#include "pages/common/qtext.h"
#include "pages/common/uimetrics.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

std::optional<std::size_t> indexOfAccount(const std::vector<model::ProgressDebtModel>& accounts,
                                          const std::optional<model::UuidBytes>& id) {
  // An account's own id is optional too, and two empty optionals compare equal: without this check
  // an unlinked item would match an account that has no id.
  if (!id) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < accounts.size(); ++i) {
    if (accounts[i].uuid == id) {
      return i;
    }
  }
  return std::nullopt;
}

}  // namespace

RelationshipSection::RelationshipSection(PageContext context, state::ProviderContainer& container,
                                         EditorItem item, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_container(container),
      m_item(std::move(item)),
      m_section(new ExpandableSection(qs(context.texts.pick("关联", "Relationship")),
                                      "relationshipSection", this)),
      m_chooser(nullptr),
      m_gap(new QWidget(this)) {
  // refresh calls both getters unchecked. setLink may be empty; the chooser is then never offered.
  if (!m_item.notifier || !m_item.parentId || !m_item.progressId) {
    throw std::invalid_argument("the relationship section needs the item's links");
  }
  setObjectName(QStringLiteral("relationship"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(m_section);
  const auto& texts = m_context.texts;
  m_chooser = new ChoiceField(m_context, texts.pick("进度账户", "Progress Account"),
                              texts.pick("无", "None"), Icon::accountBalanceWallet,
                              "progressAccountChooser", m_section->content());
  m_section->contentLayout()->addWidget(m_chooser);
  m_gap->setFixedHeight(ui::kGap16);
  m_section->contentLayout()->addWidget(m_gap);

  // Registered only now because refresh uses the chooser and the gap, which must exist by then.
  m_onDraft = m_item.notifier->addListener([this] { refresh(); });
  m_onAccounts = m_container.listen(
      engine::pgrsProvider,
      [this](const state::AsyncValue<std::vector<model::ProgressDebtModel>>& value) {
        // A value without data, such as a failed load, leaves the accounts known so far in place.
        if (value.hasData()) {
          m_accounts = *value.value();
        }
        refresh();
      });
  // Picks up accounts that are loaded already, so the first refresh need not wait for a change.
  const auto now = m_container.read(engine::pgrsProvider);
  if (now.hasData()) {
    m_accounts = *now.value();
  }
  refresh();
}

ChoiceField* RelationshipSection::chooser() const {
  // isHidden looks at the chooser's own flag, not at its ancestors, so a chooser inside hidden
  // content is still returned.
  return m_chooser->isHidden() ? nullptr : m_chooser;
}

void RelationshipSection::refresh() {
  const auto& texts = m_context.texts;
  const std::optional<model::UuidBytes> parent = m_item.parentId();
  const std::optional<model::UuidBytes> progress = m_item.progressId();
  std::vector<std::string> parts;
  if (progress && m_accounts) {
    // A link to an account that is not in the list adds no name to the summary.
    if (const auto index = indexOfAccount(*m_accounts, progress)) {
      parts.push_back((*m_accounts)[*index].name);
    }
  }
  if (parent) {
    // Only plans and real tasks name their parent; a potential task shows the plan's tree.
    if (m_item.draftType == model::DraftType::plan) {
      parts.push_back(texts.pick("有父计划", "has parent plan"));
    } else if (m_item.draftType == model::DraftType::task) {
      parts.push_back(texts.pick("有父任务", "has parent task"));
    }
  }
  std::string summary;
  for (const auto& part : parts) {
    // An account "Savings" on a plan with a parent gives "Savings, has parent plan"; with neither
    // part the summary is empty.
    summary += (summary.empty() ? "" : ", ") + part;
  }
  m_section->setSummary(qs(summary));

  // The chooser: only for an item without a parent whose links can change, and only once there
  // are accounts to choose from.
  const bool offered = !parent && m_item.setLink;
  const bool shown = offered && m_accounts && !m_accounts->empty();
  if (shown) {
    std::optional<model::ProgressDebtModel> value;
    if (const auto index = indexOfAccount(*m_accounts, progress)) {
      value = (*m_accounts)[*index];
    }
    m_chooser->setItems<model::ProgressDebtModel>(
        *m_accounts, value,
        [this](std::optional<model::ProgressDebtModel> picked) { choose(std::move(picked)); });
  }
  m_chooser->setVisible(shown);
  // Follows offered rather than shown, so the gap stays while the accounts are still missing or
  // the list is empty.
  m_gap->setVisible(offered);
}

void RelationshipSection::choose(std::optional<model::ProgressDebtModel> picked) {
  if (!m_item.setLink) {
    return;
  }
  // Empty for "None" and also for a picked account without an id; both count as no account.
  const std::optional<model::UuidBytes> chosen = picked ? picked->uuid : std::nullopt;
  const std::optional<model::UuidBytes> parent = m_item.parentId();
  if (!chosen && !parent) {
    m_item.setLink(std::nullopt);
    return;
  }
  // The parent is read at the time of the choice and carried along, so a new account does not drop
  // it from the link.
  m_item.setLink(model::LinkModel{.parentId = parent, .progressId = chosen});
}

}  // namespace qm::pages
