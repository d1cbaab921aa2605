#pragma once

#include "presentation/base/view_model.h"
#include "presentation/page/presenter/presenter_data.h"

#include <QFuture>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class DiscountRepository;

// The presenter panel: the server's answer for the logged-in presenter, once
// per visit.
class PresenterViewModel : public ViewModel<PresenterData>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the view-model factory")
public:
    explicit PresenterViewModel(std::shared_ptr<DiscountRepository> repository);

    // Starts the load without waiting for it.
    Q_INVOKABLE void init();
    QFuture<void> getPresenterData();
    // Puts the text on the clipboard as plain text and shows the copied note.
    Q_INVOKABLE void copy(const QString &text);

private:
    void _updateState(bool isLoading, std::optional<Presenter> presenter = std::nullopt,
                      std::optional<QString> errorMessage = std::nullopt);

    std::shared_ptr<DiscountRepository> _repository;
};
