// SPDX-License-Identifier: BSD-3-Clause
// The checks of the panel's binary interface, which hosts built against an earlier library
// rely on: the meta-object moc generates (its header, its seven methods, their dispatch and
// casts) and the order of the data members.

#include "FileSystemView.h"
#include "TestSupport.h"

#include <QFrame>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>

// Compares the static meta-object with literal expectations, then drives live panels through
// qt_metacall, qt_metacast, invokeMethod and typed signal pointers to show that the recorded
// tables really work. The indexes 0 to 6 of the data rows are the same local indexes the dispatch
// test adds to methodOffset(), so inserting, removing or reordering a signal or slot shows up in
// several tests at once. Where a panel is built, TestEnvironment is declared before it, so the
// panel is destroyed first, while its environment still exists.
class tst_PanelBinaryInterface : public QObject
{
    Q_OBJECT

private slots:
    // Meta-object
    void metaObjectHeader();
    // QtTest pairs this with metaObjectMethods through the _data suffix: it runs first, and the
    // test then runs once for each row it adds.
    void metaObjectMethods_data();
    void metaObjectMethods();
    void metaCallDispatch();
    void signalsByMemberFunctionPointer();
    void metacastAndQobjectCast();

    // Object layout
    void membersInDeclarationOrder();
};

void tst_PanelBinaryInterface::metaObjectHeader()
{
    const QMetaObject &meta = FileSystemView::staticMetaObject;
    QCOMPARE(meta.className(), "FileSystemView");
    QCOMPARE(meta.superClass(), &QFrame::staticMetaObject);
    // methodOffset() is the number of methods inherited from the base classes, so the difference
    // counts the class's own. The three checks below subtract their offsets for the same reason.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 7);
    QCOMPARE(meta.classInfoCount() - meta.classInfoOffset(), 0);
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 0);
    QCOMPARE(meta.enumeratorCount() - meta.enumeratorOffset(), 0);
    // Constructors aren't inherited in a meta-object, so there is no offset to subtract. The count
    // covers invokable ones.
    QCOMPARE(meta.constructorCount(), 0);

    TestEnvironment env;
    FileSystemView panel;
    QCOMPARE(panel.metaObject(), &FileSystemView::staticMetaObject);
}

void tst_PanelBinaryInterface::metaObjectMethods_data()
{
    // Column names and types must match the QFETCH lines of metaObjectMethods exactly, because
    // QtTest looks them up by name and checks the type at run time. Enum values travel as int for
    // that reason.
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<QByteArray>>("typeNames");
    QTest::addColumn<QList<QByteArray>>("names");

    // parameterType() answers with this value for a type that isn't registered with the meta-type
    // system.
    const int unresolved = QMetaType::UnknownType;
    QTest::newRow("0 sglOpenFileDirectory") << 0 << int(QMetaMethod::Signal) << int(QMetaMethod::Public)
        << QByteArray("sglOpenFileDirectory(QString)") << QList<int>{QMetaType::QString}
        << QList<QByteArray>{"QString"} << QList<QByteArray>{"path"};
    QTest::newRow("1 sglSwitchToPreviousView") << 1 << int(QMetaMethod::Signal) << int(QMetaMethod::Public)
        << QByteArray("sglSwitchToPreviousView()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
    // Private slots have full entries in the table too, so access is data to compare here and no
    // barrier to a call by name.
    QTest::newRow("2 slotItemPressed") << 2 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotItemPressed(QTreeWidgetItem*,int)") << QList<int>{unresolved, QMetaType::Int}
        << QList<QByteArray>{"QTreeWidgetItem*", "int"} << QList<QByteArray>{"item", "column"};
    QTest::newRow("3 slotItemExpanded") << 3 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotItemExpanded(QTreeWidgetItem*)") << QList<int>{unresolved}
        << QList<QByteArray>{"QTreeWidgetItem*"} << QList<QByteArray>{"item"};
    QTest::newRow("4 slotAddFavoritesItem") << 4 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotAddFavoritesItem(QString)") << QList<int>{QMetaType::QString}
        << QList<QByteArray>{"QString"} << QList<QByteArray>{"path"};
    // The name follows the on_object_signal pattern that QMetaObject::connectSlotsByName matches
    // against child object names, so the spelling of the slot matters beyond this table.
    QTest::newRow("5 on_pushButtonCloseDirTree_clicked") << 5 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("on_pushButtonCloseDirTree_clicked()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
    QTest::newRow("6 slotFolderChecked") << 6 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotFolderChecked()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
}

void tst_PanelBinaryInterface::metaObjectMethods()
{
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(int, access);
    QFETCH(QByteArray, signature);
    QFETCH(QList<int>, types);
    QFETCH(QList<QByteArray>, typeNames);
    QFETCH(QList<QByteArray>, names);

    const QMetaObject &meta = FileSystemView::staticMetaObject;
    // QMetaObject::method() takes an index that counts inherited methods, so the row's local index
    // is shifted: row 0 is the first method after those of QFrame.
    const QMetaMethod method = meta.method(meta.methodOffset() + index);
    QVERIFY(method.isValid());
    // Signatures are stored in normalised form, in which a const reference to QString is written
    // as plain QString and spaces are dropped.
    QCOMPARE(method.methodSignature(), signature);
    QCOMPARE(int(method.methodType()), kind);
    QCOMPARE(int(method.access()), access);
    QCOMPARE(method.returnType(), int(QMetaType::Void));
    // A failed QCOMPARE leaves the function, so the loop below runs only when both sides have the
    // same number of parameters.
    QCOMPARE(method.parameterCount(), types.size());
    // QTreeWidgetItem* is recorded by name only: no built-in type id stands behind it.
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(method.parameterType(i), types.at(i));
    QCOMPARE(method.parameterTypes(), typeNames);
    QCOMPARE(method.parameterNames(), names);
    QCOMPARE(method.tag(), "");
    QCOMPARE(method.revision(), 0);
}

void tst_PanelBinaryInterface::metaCallDispatch()
{
    TestEnvironment env;
    FileSystemView panel;
    const int offset = FileSystemView::staticMetaObject.methodOffset();
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);

    QString path = QStringLiteral("/some/where");
    // Slot 0 of the array is for the return value, null here because the signal returns void. The
    // arguments follow from slot 1 as pointers.
    void *signalArguments[] = {nullptr, &path};
    // Each class in the chain subtracts its own method count from the index. The bases take off
    // the offset, leaving 0, and this class takes off its 7, giving -7. A negative result means
    // the call was handled.
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 0, signalArguments), 0 - 7);
    QCOMPARE(spiedTexts(opened), QStringList({path}));
    void *noArguments[] = {nullptr};
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 1, noArguments), 1 - 7);
    QCOMPARE(switched.count(), 1);

    // The argument meta-types of every method are left to be resolved by name: Qt 5's moc
    // answers with the type id -1, Qt 6's with an invalid QMetaType.
    for (int index = 0; index < 7; ++index) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Starts at a value that differs from the expected one, so an answer left unwritten fails
        // the comparison. The Qt 6 branch does the same with the meta-type of int.
        int answer = 12345;
        const int unresolved = -1;
#else
        QMetaType answer = QMetaType::fromType<int>();
        const QMetaType unresolved;
#endif
        // Position of the parameter being asked about. Methods without parameters are queried with
        // it as well and must give the same unresolved answer.
        int argument = 0;
        void *query[] = {&answer, &argument};
        // This call type asks about a method without running it, so the spies keep their counts.
        // The index arithmetic is unchanged: index 6 comes back as -1.
        QCOMPARE(panel.qt_metacall(QMetaObject::RegisterMethodArgumentMetaType, offset + index, query),
                 index - 7);
        QCOMPARE(answer, unresolved);
    }

    // Slots are reached through the table by name too.
    QVERIFY(QMetaObject::invokeMethod(&panel, "on_pushButtonCloseDirTree_clicked"));
    // One emission came from the direct call above and the second from the slot, which ran at once
    // because the panel lives in this thread.
    QCOMPARE(switched.count(), 2);
    QTreeWidgetItem *favorites = favoritesSection(panel);
    QVERIFY(QMetaObject::invokeMethod(&panel, "slotItemPressed", Q_ARG(QTreeWidgetItem *, favorites),
                                      Q_ARG(int, 0)));
    // The favorites section carries its own label as its path, so pressing it emits that label
    // after the earlier path.
    QCOMPARE(spiedTexts(opened), QStringList({path, SectionLabel::favorites}));

    // An index past the class's methods passes through unchanged less the seven.
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 7, noArguments), 0);
}

void tst_PanelBinaryInterface::signalsByMemberFunctionPointer()
{
    const QMetaObject &meta = FileSystemView::staticMetaObject;
    // Connections by member pointer depend on this lookup from the signal's address to its index,
    // which has to agree with the order of the table.
    QCOMPARE(QMetaMethod::fromSignal(&FileSystemView::sglOpenFileDirectory).methodIndex(),
             meta.methodOffset() + 0);
    QCOMPARE(QMetaMethod::fromSignal(&FileSystemView::sglSwitchToPreviousView).methodIndex(),
             meta.methodOffset() + 1);

    TestEnvironment env;
    FileSystemView panel;
    QStringList received;
    int switches = 0;
    connect(&panel, &FileSystemView::sglOpenFileDirectory, this,
            [&received](const QString &path) { received.append(path); });
    connect(&panel, &FileSystemView::sglSwitchToPreviousView, this, [&switches] { ++switches; });
    emit panel.sglOpenFileDirectory(QStringLiteral("/a"));
    // Goes the whole way from the button through its slot to the signal, while the line above
    // emits directly.
    closeButtonOf(panel)->click();
    QCOMPARE(received, QStringList({QStringLiteral("/a")}));
    QCOMPARE(switches, 1);
}

void tst_PanelBinaryInterface::metacastAndQobjectCast()
{
    TestEnvironment env;
    FileSystemView panel;
    // Each class compares the name with its own and passes a mismatch to its base. The result is
    // an untyped pointer, so the expected side is first cast to the class asked for.
    QCOMPARE(panel.qt_metacast("FileSystemView"), static_cast<void *>(&panel));
    QCOMPARE(panel.qt_metacast("QFrame"), panel.QFrame::qt_metacast("QFrame"));
    QCOMPARE(panel.qt_metacast("QFrame"), static_cast<void *>(static_cast<QFrame *>(&panel)));
    QCOMPARE(panel.qt_metacast("QWidget"), static_cast<void *>(static_cast<QWidget *>(&panel)));
    QCOMPARE(panel.qt_metacast(nullptr), static_cast<void *>(nullptr));
    QCOMPARE(panel.qt_metacast("NoSuchClass"), static_cast<void *>(nullptr));
    // The name comparison is case-sensitive.
    QCOMPARE(panel.qt_metacast("filesystemview"), static_cast<void *>(nullptr));

    QObject *object = &panel;
    QCOMPARE(qobject_cast<FileSystemView *>(object), &panel);
    QCOMPARE(qobject_cast<QFrame *>(object), static_cast<QFrame *>(&panel));
    QFrame plain;
    // The static type is QObject in both directions, so the answer depends on the object's own
    // meta-object: a plain QFrame gives null.
    QCOMPARE(qobject_cast<FileSystemView *>(static_cast<QObject *>(&plain)), static_cast<FileSystemView *>(nullptr));
    QVERIFY(panel.inherits("QFrame"));
}

void tst_PanelBinaryInterface::membersInDeclarationOrder()
{
    TestEnvironment env;
    FileSystemView panel;
    const QVector<qptrdiff> offsets = memberOffsetsOf(panel);
    // Checked first because first() and last() below need a non-empty list.
    QCOMPARE(offsets.size(), 5);
    // The QFrame base occupies the start of the object, so the panel's own members begin at or
    // after its size. The casts keep the comparison signed.
    QVERIFY(offsets.first() >= qptrdiff(sizeof(QFrame)));
    // Starts at 1 since each offset is compared with the one before it. The message names the
    // later member of the pair.
    for (int i = 1; i < offsets.size(); ++i)
        QVERIFY2(offsets.at(i - 1) < offsets.at(i), qPrintable(QStringLiteral("member %1").arg(i)));
    // The last member is taken to be a QTimer held by value, which must end inside the object.
    QVERIFY(offsets.last() + qptrdiff(sizeof(QTimer)) <= qptrdiff(sizeof(FileSystemView)));
    QCOMPARE(configurePathOf(panel), env.favoritesFile());
}

QTEST_MAIN(tst_PanelBinaryInterface)
#include "tst_panel_binary_interface.moc"
