#pragma once
// Two windows put together from the skin's pieces, as the client will show them.

class QWidget;

namespace velmor::gallery {

QWidget *sampleHomeWindow(QWidget *parent);
QWidget *sampleMainWindow(QWidget *parent);
QWidget *sampleMessage(QWidget *parent);

} // namespace velmor::gallery
