#pragma once

#include "printing/ReportEngine.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStringList>
#include <QTextItem>

// The texts a laid-out report draws on a page, in drawing order, caught by a paint
// engine that only records them: what a reader of the printout sees, without a PDF
// tool. No-break spaces are given as plain spaces.
class PrintedTexts : public QPaintDevice {
public:
    static QStringList of(const ReportEngine& engine, int page)
    {
        PrintedTexts device;
        QPainter painter(&device);
        engine.renderPage(page, painter, 4);
        painter.end();
        return device.m_engine.texts;
    }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 840;
        case PdmHeight:
            return 1188;
        case PdmWidthMM:
            return 210;
        case PdmHeightMM:
            return 297;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 102;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7fffffff;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    struct Recorder : QPaintEngine {
        Recorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QStringList texts;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        // The base class draws shapes through each other; nothing to record here.
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override
        {
            // Thousands are separated by a no-break space; a test writes a plain one.
            QString text = item.text();
            text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
            texts << text;
        }
        Type type() const override { return QPaintEngine::User; }
    };
    mutable Recorder m_engine;
};
