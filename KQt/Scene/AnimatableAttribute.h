#pragma once

#include "KQt/Scene/AdjustableAttribute.h"

#include <QColor>
#include <QStringList>
#include <QVector>

#include <vector>

// An attribute driven by one SVG "animate" element: turns a document time in ms into the attribute's text.
class KQTSCENE_EXPORT AnimatableAttribute : public AdjustableAttribute
{
public:
    enum CalcModes { Discrete = 0, Linear = 1 };

    virtual ~AnimatableAttribute() = default;

    void setParams(int begin, int end, int repeatCount, bool freeze, CalcModes calcMode);
    bool isApplicable(int t) const { return m_begin <= t && t < m_end; }
    bool isApplicableFrozen(int t) const { return m_end <= t && m_freeze; }
    int endTime() const { return m_end; }
    // The pair of keys around time t and the share of the second; the indices always lie within the keys.
    void calculateValues(int t, int& index0, int& index1, double& fraction) const;
    virtual QString valueForTime(int t) const = 0;
    void apply(const QDomNode& root, int t) const;

protected:
    AnimatableAttribute(const QDomNode& element, const QDomNode& root, QString attributeName);
    // Progress through the runs at t: held at the repeat count, then reduced to one run.
    double progress(int t) const;

    int m_valueCount = 0;

private:
    bool m_freeze = true;
    int m_repeatCount = 1;
    int m_begin = 0;
    int m_end = 0;
    CalcModes m_calcMode = Linear;
};

class KQTSCENE_EXPORT AnimatableAttributeColor : public AnimatableAttribute
{
public:
    AnimatableAttributeColor(const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values);
    QString valueForTime(int t) const override;

private:
    QVector<QColor> m_values;
};

class KQTSCENE_EXPORT AnimatableAttributeFloat : public AnimatableAttribute
{
public:
    AnimatableAttributeFloat(const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values);
    QString valueForTime(int t) const override;

private:
    QVector<double> m_values;
};

class KQTSCENE_EXPORT AnimatableAttributeText : public AnimatableAttribute
{
public:
    AnimatableAttributeText(const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values);
    QString valueForTime(int t) const override;

private:
    QStringList m_values;
};

// Texts holding several numbers, such as point lists and path data: the numbers move, the text between them stays.
class KQTSCENE_EXPORT AnimatableAttributeFloatList : public AnimatableAttribute
{
public:
    AnimatableAttributeFloatList(
        const QDomNode& element, const QDomNode& root, QString attributeName, QStringList values);
    QString valueForTime(int t) const override;

private:
    QVector<std::vector<double>> m_values;
    std::vector<QString> m_pieces;
    bool m_startsWithNumber = false;
};
