// The panel as a whole: its form and construction, its meta-object,
// the host wiring, what each press emits, the close button, and the translations.

#include "FileSystemView.h"
#include "FileSystemViewForm.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMetaMethod>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Drives a tree panel as a host would and compares what comes out. In most tests a TestEnvironment
// is created first, then the panel, which is read directly or wired to host doubles, shown and
// pressed. Signal spies record what the panel emits, while the doubles record what reached a host,
// so emission and delivery are checked apart. Mouse and keyboard input is sent only after the
// window has been exposed. A translator affects the panel's texts only if it is installed before
// the panel is built, so the order of those two objects matters.
const QString favoritesLabel = QStringLiteral("Favorites");
const QString desktopLabel = QStringLiteral("Desktop");
// Favorites and This Computer have no folder behind them, so this text and the one for Favorites
// are also what a press emits and what the tool tip shows. They stay in English there even when
// the visible text is translated.
const QString computerLabel = QStringLiteral("This Computer");

// Only builds the path, for example "de" gives FileSystemView_de.qm in the directory fixed at
// compile time. Whether the file exists shows up when it is loaded or checked by the caller.
QString qmFile(const QString &language)
{
    return QDir(QStringLiteral(FILESYSTEMVIEW_TRANSLATIONS_DIR))
        .filePath(QStringLiteral("FileSystemView_%1.qm").arg(language));
}

// A translator loaded from the build's real .qm file, installed for the object's lifetime.
class InstalledTranslator
{
public:
    // The && keeps the order: a translator is installed only after its file has loaded, and loaded
    // is true only if both steps worked.
    explicit InstalledTranslator(const QString &language)
        : loaded(translator.load(qmFile(language)) && QCoreApplication::installTranslator(&translator))
    {
    }
    // Runs before the member translator is destroyed, so later tests see the source texts again.
    // Removing a translator that was never installed does nothing.
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&translator); }
    // Tests check this right after construction, so an absent or unreadable file fails there and
    // not later as a puzzling text mismatch.
    bool isLoaded() const { return loaded; }

private:
    // Must stay declared before loaded: members are initialised in declaration order, and the
    // initialiser of loaded already uses this object.
    QTranslator translator;
    bool loaded;
};

// Collects the messages Qt prints (the failed connections report themselves that way).
class MessageCapture
{
public:
    // The handler is global to the process, so the one in place before is kept and put back by the
    // destructor. Keep captures in a narrow scope.
    MessageCapture() { previous = qInstallMessageHandler(&MessageCapture::handler); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    // A message handler is a plain function without an object, so the list has to be static. All
    // captures share it and none clears it, which means a test must empty it before relying on its
    // content.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    // Messages of every severity are stored alike and are not passed on, so nothing is printed
    // while a capture is alive.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        messages().append(message);
    }
    QtMessageHandler previous;
};

// Searches by the object name the form gives the button and returns null if there is none, which
// is why the first test verifies the pointer before using it.
QPushButton *closeButtonOf(const FileSystemView &panel)
{
    return panel.findChild<QPushButton *>(QStringLiteral("pushButtonCloseDirTree"));
}

// Reads column 0 of the top-level rows in order; children are not visited, so the result has one
// entry for each section.
QStringList topLevelTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts.append(tree->topLevelItem(i)->text(0));
    return texts;
}

// Kept apart from the texts because the two differ: the Desktop tip is a path, and the tips of the
// other sections stay untranslated.
QStringList topLevelToolTips(const QTreeWidget *tree)
{
    QStringList tips;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tips.append(tree->topLevelItem(i)->toolTip(0));
    return tips;
}

// A spy is a list of argument lists, one for each emission. Using value(0) gives an empty string
// for a signal without arguments, where at(0) would assert.
QStringList spiedTexts(const QSignalSpy &spy)
{
    QStringList texts;
    for (const QList<QVariant> &arguments : spy)
        texts.append(arguments.value(0).toString());
    return texts;
}

// Wires the panel to fileView and shows it with the keyboard focus in its tree.
bool showWithFocusedTree(FileSystemView &panel, TestFileView &fileView)
{
    // Wiring comes first, so a test that uses this helper also sees in fileView anything the panel
    // emits while it is shown or takes the focus.
    panel.BindingConnectionsWithWidget(&fileView);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return false;
    QTreeWidget *tree = treeOf(panel);
    tree->setFocus();
    // The focus arrives only once the window is active, which can take some turns of the event
    // loop. The wait processes events and returns false on a timeout, so callers must check the
    // result.
    return QTest::qWaitFor([tree] { return tree->hasFocus(); });
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a test once for each row
// of the slot with the same name plus _data. The class has no data members and no init or cleanup
// slots; each test sets up what it needs itself, so tests can be added, removed or run singly.
class tst_Panel : public QObject
{
    Q_OBJECT

private slots:
    // Form and construction
    void formObjectsAndNames();
    void formRecordPointsAtTheObjects();
    void formSizesMarginsAndPolicies();
    void formOrderOfItems();
    void buttonRowStaysAboveTreeAndAtTheRight();
    void treeFinishedByInitUI();
    void panelNameAndWindow();
    void panelWithParentIsNoWindow();
    void frameKeepsItsDefaults();
    void membersInDeclarationOrder();
    void pollTimerNotRunning();

    // Meta-object
    void metaObjectHeader();
    void metaObjectMethods_data();
    void metaObjectMethods();
    void metaCallDispatch();
    void signalsByMemberFunctionPointer();
    void metacastAndQobjectCast();

    // Wiring
    void wiringDelivers();
    void doubledWiringDeliversTwice();
    void twoFileViewsBothReceive();
    void pressBeforeWiringIsNotReplayed();
    void hostWithoutMembersLeavesPanelWorking_data();
    void hostWithoutMembersLeavesPanelWorking();
    void destroyedHostLeavesPanelWorking();

    // Presses
    void pressEmitsPathOfRecord_data();
    void pressEmitsPathOfRecord();
    void pressWithAnyButton_data();
    void pressWithAnyButton();
    void pressesAreNeverFiltered();
    void keyboardNavigationEmitsNothing();
    void openKeysEmitOncePerPress_data();
    void openKeysEmitOncePerPress();
    void closeButtonEmitsOncePerClick();

    // Translations
    void realQmFilesInContextFileSystemView_data();
    void realQmFilesInContextFileSystemView();
    void trAndTrUtf8TranslateInContext();
    void translatedTexts_data();
    void translatedTexts();
    void translatorInstalledLaterChangesNothing();
};

// ---------------------------------------------------------------- form and construction

void tst_Panel::formObjectsAndNames()
{
    // Declared before the panel here and in the other tests, so that it exists while the panel is
    // built and is destroyed only after the panel is gone.
    TestEnvironment env;
    FileSystemView panel;

    // The cast gives null for any other kind of layout, so the check that follows covers both the
    // presence and the type of the layout.
    auto *verticalLayout = qobject_cast<QVBoxLayout *>(panel.layout());
    QVERIFY(verticalLayout);
    QCOMPARE(verticalLayout->objectName(), QStringLiteral("verticalLayout"));

    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    QVERIFY(horizontalLayout);
    // A nested layout is a child of the layout it was added to and not of the widget, yet the
    // recursive findChild still reaches it from the panel.
    QCOMPARE(horizontalLayout->parent(), verticalLayout);

    QPushButton *button = closeButtonOf(panel);
    QVERIFY(button);
    QCOMPARE(button->parentWidget(), &panel);
    QCOMPARE(button->text(), QStringLiteral("X"));

    QTreeWidget *tree = treeOf(panel);
    QVERIFY(tree);
    QCOMPARE(tree->parentWidget(), &panel);
    // InitUI renamed the tree: nothing is left under the form's name.
    QVERIFY(!panel.findChild<QObject *>(QStringLiteral("treeWidget")));

    // The panel's only widgets are the button and the tree.
    QCOMPARE(panel.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    // Unlike the search above, which is limited to direct children because a tree has inner
    // widgets of its own, these two go through all levels and would find a button or tree hidden
    // deeper.
    QCOMPARE(panel.findChildren<QPushButton *>().size(), 1);
    QCOMPARE(panel.findChildren<QTreeWidget *>().size(), 1);
    // One layout directly under the panel and one nested inside it: together they are the vertical
    // layout and the button row.
    QCOMPARE(panel.findChildren<QLayout *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QCOMPARE(panel.layout()->findChildren<QLayout *>().size(), 1);
}

void tst_Panel::formRecordPointsAtTheObjects()
{
    TestEnvironment env;
    FileSystemView panel;
    const FileSystemViewForm *ui = formOf(panel);
    QVERIFY(ui);
    QCOMPARE(ui->verticalLayout, panel.layout());
    QCOMPARE(ui->horizontalLayout, panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout")));
    QVERIFY(ui->horizontalSpacer);
    // A spacer item is no QObject and has no name to search for, so it is identified by its
    // position, the first item of the button row.
    QCOMPARE(ui->horizontalLayout->itemAt(0)->spacerItem(), ui->horizontalSpacer);
    QCOMPARE(ui->pushButtonCloseDirTree, closeButtonOf(panel));
    QCOMPARE(ui->treeWidget, treeOf(panel));
    // The record is five pointers and nothing else.
    QCOMPARE(sizeof(FileSystemViewForm), 5 * sizeof(void *));
}

void tst_Panel::formSizesMarginsAndPolicies()
{
    TestEnvironment env;
    FileSystemView panel;
    // Read before the panel is shown, so this is the size set during construction and not one
    // chosen by a window manager.
    QCOMPARE(panel.size(), QSize(400, 716));

    QLayout *verticalLayout = panel.layout();
    QCOMPARE(verticalLayout->spacing(), 0);
    // QMargins takes left, top, right and bottom, so the single pixel is on the left edge.
    QCOMPARE(verticalLayout->contentsMargins(), QMargins(1, 0, 0, 0));

    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));
    // (-1, 0, -1, -1): the -1 sides are left at Qt's default, which is 0 for a nested layout.
    QCOMPARE(horizontalLayout->contentsMargins(), QMargins(0, 0, 0, 0));

    QSpacerItem *spacer = horizontalLayout->itemAt(0)->spacerItem();
    QVERIFY(spacer);
    QCOMPARE(spacer->sizeHint(), QSize(40, 20));
    // Expanding lets the spacer take the spare width of the row, which pushes the button to the
    // right edge. The vertical Minimum keeps it from claiming height that the tree should get.
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);

    // No size policy of the button or the tree is set.
    QCOMPARE(closeButtonOf(panel)->sizePolicy(), QPushButton().sizePolicy());
    // Comparing with a freshly made widget keeps the check tied to Qt's own defaults, with no
    // values written out here.
    QCOMPARE(treeOf(panel)->sizePolicy(), QTreeWidget().sizePolicy());
}

void tst_Panel::formOrderOfItems()
{
    TestEnvironment env;
    FileSystemView panel;
    auto *verticalLayout = qobject_cast<QVBoxLayout *>(panel.layout());
    auto *horizontalLayout = panel.findChild<QHBoxLayout *>(QStringLiteral("horizontalLayout"));

    QCOMPARE(verticalLayout->count(), 2);
    // The order of the items decides what is on top: item 0 is the button row and item 1 the tree
    // below it.
    QCOMPARE(verticalLayout->itemAt(0)->layout(), horizontalLayout);
    QCOMPARE(verticalLayout->itemAt(1)->widget(), treeOf(panel));
    QCOMPARE(verticalLayout->stretch(0), 0);
    QCOMPARE(verticalLayout->stretch(1), 0);
    // An empty alignment lets the tree fill its whole cell. With an alignment flag set it would be
    // held to its size hint and leave empty space around it.
    QCOMPARE(verticalLayout->itemAt(1)->alignment(), Qt::Alignment());

    QCOMPARE(horizontalLayout->count(), 2);
    QVERIFY(horizontalLayout->itemAt(0)->spacerItem());
    // The button must follow the spacer; swapped, it would sit at the left edge.
    QCOMPARE(horizontalLayout->itemAt(1)->widget(), closeButtonOf(panel));
    QCOMPARE(horizontalLayout->stretch(1), 0);
    QCOMPARE(horizontalLayout->itemAt(1)->alignment(), Qt::Alignment());
}

void tst_Panel::buttonRowStaysAboveTreeAndAtTheRight()
{
    TestEnvironment env;
    FileSystemView panel;
    panel.show();
    // Geometries are dependable only after the layouts have run, which happens when the window is
    // shown.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QPushButton *button = closeButtonOf(panel);
    QSpacerItem *spacer = formOf(panel)->horizontalSpacer;

    QVERIFY(button->geometry().bottom() < treeOf(panel)->geometry().top());
    // QRect::right() is left + width - 1, so a button flush with the edge of a panel 400 wide has
    // a right value of 399.
    QCOMPARE(button->geometry().right(), panel.width() - 1);
    const int buttonWidth = button->width();
    const int spacerWidth = spacer->geometry().width();

    panel.resize(800, 716);
    // A resize of a shown window may need events before the layout has followed, so the comparison
    // is retried until it holds or times out. The two checks after it rely on that.
    QTRY_COMPARE(button->geometry().right(), panel.width() - 1);
    QCOMPARE(button->width(), buttonWidth);
    // Going from 400 to 800 adds 400 pixels, and with the button's width unchanged all of them
    // must go to the spacer. The number depends on the starting width of 400.
    QCOMPARE(spacer->geometry().width(), spacerWidth + 400);
}

void tst_Panel::treeFinishedByInitUI()
{
    TestEnvironment env;
    FileSystemView panel;
    QTreeWidget *tree = treeOf(panel);
    QVERIFY(tree);
    QCOMPARE(tree->objectName(), QStringLiteral("FileSystemTreeWidget"));
    QCOMPARE(tree->columnCount(), 1);
    QVERIFY(tree->headerItem());
    // The header is hidden but still exists, and a fresh header item would carry a default text,
    // so the empty text is checked as well.
    QCOMPARE(tree->headerItem()->text(0), QString());
    QVERIFY(tree->header()->isHidden());

    QCOMPARE(topLevelTexts(tree), QStringList({favoritesLabel, desktopLabel, computerLabel}));
    // Only Desktop has a real folder, so its tip is that path while the other two repeat their
    // labels.
    QCOMPARE(topLevelToolTips(tree), QStringList({favoritesLabel, env.desktopPath(), computerLabel}));
    QCOMPARE(favoritesItemOf(panel), tree->topLevelItem(0));
    QCOMPARE(computerItemOf(panel), tree->topLevelItem(2));
    // Keyboard navigation relies on this: from Desktop, the Down key reaches the first desktop
    // folder only if the section is open.
    QVERIFY(desktopSection(panel)->isExpanded());
    // Items keep Qt's defaults: no item subclass, no change of the indicator policy.
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QCOMPARE(tree->topLevelItem(i)->type(), int(QTreeWidgetItem::Type));
        QCOMPARE(tree->topLevelItem(i)->childIndicatorPolicy(),
                 QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }
    // Selection mode, indentation and sorting stay Qt's.
    QTreeWidget plain;
    // The spare tree supplies the expected values, so these checks hold whatever style the tests
    // run under.
    QCOMPARE(tree->selectionMode(), plain.selectionMode());
    QCOMPARE(tree->indentation(), plain.indentation());
    QCOMPARE(tree->isSortingEnabled(), plain.isSortingEnabled());
}

void tst_Panel::panelNameAndWindow()
{
    TestEnvironment env;
    FileSystemView panel;
    QCOMPARE(panel.objectName(), QStringLiteral("FileSystemView"));
    // Without a parent a widget is a window of its own; the same class placed inside a host is
    // covered by the next test.
    QVERIFY(panel.isWindow());
    QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(panel.windowFlags(), QFrame().windowFlags());

    // The name is given during construction and nothing puts it back, so a host can choose its own
    // afterwards.
    panel.setObjectName(QStringLiteral("HostsName"));
    QCOMPARE(panel.objectName(), QStringLiteral("HostsName"));
}

void tst_Panel::panelWithParentIsNoWindow()
{
    TestEnvironment env;
    QWidget host;
    auto *panel = new FileSystemView(&host);
    QCOMPARE(panel->parentWidget(), &host);
    QVERIFY(!panel->isWindow());
    QCOMPARE(panel->objectName(), QStringLiteral("FileSystemView"));
    // A QPointer turns null when its object is destroyed, so it can show after the deletion that
    // the tree went with the panel. A raw pointer could not be tested.
    QPointer<QTreeWidget> tree = treeOf(*panel);
    // Deleting a child by hand also takes it out of its parent's list, so host does not delete it
    // a second time.
    delete panel;
    QVERIFY(tree.isNull());
}

void tst_Panel::frameKeepsItsDefaults()
{
    TestEnvironment env;
    FileSystemView panel;
    QFrame plain;
    // A plain QFrame gives the expected values, so the test shows that the panel leaves its frame
    // settings alone without fixing what they are.
    QCOMPARE(panel.frameShape(), plain.frameShape());
    QCOMPARE(panel.frameShadow(), plain.frameShadow());
    QCOMPARE(panel.lineWidth(), plain.lineWidth());
    QCOMPARE(panel.midLineWidth(), plain.midLineWidth());
}

void tst_Panel::membersInDeclarationOrder()
{
    TestEnvironment env;
    FileSystemView panel;
    // Each entry is a member's distance in bytes from the start of the panel, in declaration
    // order, so the values have to rise strictly.
    const QVector<qptrdiff> offsets = memberOffsetsOf(panel);
    QCOMPARE(offsets.size(), 5);
    // The base class occupies the start of the object, so the first member begins at or after its
    // end. The cast avoids comparing signed with unsigned numbers.
    QVERIFY(offsets.first() >= qptrdiff(sizeof(QFrame)));
    for (int i = 1; i < offsets.size(); ++i)
        QVERIFY2(offsets.at(i - 1) < offsets.at(i), qPrintable(QStringLiteral("member %1").arg(i)));
    // The last member is measured as a QTimer and has to end within the object; an offset taken
    // from something outside the panel would fail here.
    QVERIFY(offsets.last() + qptrdiff(sizeof(QTimer)) <= qptrdiff(sizeof(FileSystemView)));
    QCOMPARE(configurePathOf(panel), env.favoritesFile());
}

void tst_Panel::pollTimerNotRunning()
{
    TestEnvironment env;
    FileSystemView panel;
    const QTimer &timer = pollTimerOf(panel);
    QVERIFY(!timer.isActive());
    // The timer is held as a member and has no QObject parent, which is also why the search
    // through the panel's children below must find none.
    QVERIFY(!timer.parent());
    QCOMPARE(timer.thread(), panel.thread());
    QVERIFY(!panel.findChild<QTimer *>());
}

// ---------------------------------------------------------------- meta-object

void tst_Panel::metaObjectHeader()
{
    const QMetaObject &meta = FileSystemView::staticMetaObject;
    QCOMPARE(meta.className(), "FileSystemView");
    QCOMPARE(meta.superClass(), &QFrame::staticMetaObject);
    // methodCount includes inherited methods, so the offset is subtracted to leave the class's
    // own: two signals and five slots make seven. Adding a signal or slot changes this number, the
    // rows of metaObjectMethods and the sevens in metaCallDispatch.
    QCOMPARE(meta.methodCount() - meta.methodOffset(), 7);
    QCOMPARE(meta.classInfoCount() - meta.classInfoOffset(), 0);
    QCOMPARE(meta.propertyCount() - meta.propertyOffset(), 0);
    QCOMPARE(meta.enumeratorCount() - meta.enumeratorOffset(), 0);
    // Counts only constructors marked as invokable. They are not inherited, so there is no offset
    // to subtract.
    QCOMPARE(meta.constructorCount(), 0);

    TestEnvironment env;
    FileSystemView panel;
    // The virtual function must answer with the class's own meta-object and not that of QFrame, as
    // it would if the class had no Q_OBJECT.
    QCOMPARE(panel.metaObject(), &FileSystemView::staticMetaObject);
}

void tst_Panel::metaObjectMethods_data()
{
    // The index counts from the class's first method, so the rows do not depend on how many
    // methods QFrame and its bases have.
    QTest::addColumn<int>("index");
    // Kind and access are stored as int, so the enums need not be registered as meta-types to
    // serve as test data.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("access");
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QList<QByteArray>>("typeNames");
    QTest::addColumn<QList<QByteArray>>("names");

    // The id reported for a parameter whose type the meta-object knows only by name.
    const int unresolved = QMetaType::UnknownType;
    // Signals are numbered before slots and each group keeps its declaration order. Indexes 0 and
    // 1 are therefore the signals and 2 to 6 the slots, and reordering declarations would shift
    // the rows.
    QTest::newRow("0 sglOpenFileDirectory") << 0 << int(QMetaMethod::Signal) << int(QMetaMethod::Public)
        << QByteArray("sglOpenFileDirectory(QString)") << QList<int>{QMetaType::QString}
        << QList<QByteArray>{"QString"} << QList<QByteArray>{"path"};
    QTest::newRow("1 sglSwitchToPreviousView") << 1 << int(QMetaMethod::Signal) << int(QMetaMethod::Public)
        << QByteArray("sglSwitchToPreviousView()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
    QTest::newRow("2 slotItemPressed") << 2 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotItemPressed(QTreeWidgetItem*,int)") << QList<int>{unresolved, QMetaType::Int}
        << QList<QByteArray>{"QTreeWidgetItem*", "int"} << QList<QByteArray>{"item", "column"};
    QTest::newRow("3 slotItemExpanded") << 3 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotItemExpanded(QTreeWidgetItem*)") << QList<int>{unresolved}
        << QList<QByteArray>{"QTreeWidgetItem*"} << QList<QByteArray>{"item"};
    QTest::newRow("4 slotAddFavoritesItem") << 4 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotAddFavoritesItem(QString)") << QList<int>{QMetaType::QString}
        << QList<QByteArray>{"QString"} << QList<QByteArray>{"path"};
    QTest::newRow("5 on_pushButtonCloseDirTree_clicked") << 5 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("on_pushButtonCloseDirTree_clicked()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
    QTest::newRow("6 slotFolderChecked") << 6 << int(QMetaMethod::Slot) << int(QMetaMethod::Private)
        << QByteArray("slotFolderChecked()") << QList<int>{} << QList<QByteArray>{}
        << QList<QByteArray>{};
}

void tst_Panel::metaObjectMethods()
{
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(int, access);
    QFETCH(QByteArray, signature);
    QFETCH(QList<int>, types);
    QFETCH(QList<QByteArray>, typeNames);
    QFETCH(QList<QByteArray>, names);

    const QMetaObject &meta = FileSystemView::staticMetaObject;
    const QMetaMethod method = meta.method(meta.methodOffset() + index);
    QVERIFY(method.isValid());
    // Signatures are stored in normalised form, where a const reference is written as the plain
    // type, so the rows name QString without const or &.
    QCOMPARE(method.methodSignature(), signature);
    QCOMPARE(int(method.methodType()), kind);
    QCOMPARE(int(method.access()), access);
    QCOMPARE(method.returnType(), int(QMetaType::Void));
    // Checked before the loop, which runs only over the expected types and would not notice a
    // surplus parameter.
    QCOMPARE(method.parameterCount(), types.size());
    // QTreeWidgetItem* is recorded by name only: no built-in type id stands behind it.
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(method.parameterType(i), types.at(i));
    QCOMPARE(method.parameterTypes(), typeNames);
    QCOMPARE(method.parameterNames(), names);
    QCOMPARE(method.tag(), "");
    QCOMPARE(method.revision(), 0);
}

void tst_Panel::metaCallDispatch()
{
    TestEnvironment env;
    FileSystemView panel;
    const int offset = FileSystemView::staticMetaObject.methodOffset();
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);

    QString path = QStringLiteral("/some/where");
    // Entry 0 is the place for a return value, null here because the signal returns nothing. The
    // arguments start at entry 1 and are passed by address.
    void *signalArguments[] = {nullptr, &path};
    // Takes the absolute index; each class in the chain handles its own range and subtracts its
    // method count. Index 0 gives 0 - 7 = -7 and index 1 gives -6: a negative result means the
    // call was handled.
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 0, signalArguments), 0 - 7);
    QCOMPARE(spiedTexts(opened), QStringList({path}));
    void *noArguments[] = {nullptr};
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 1, noArguments), 1 - 7);
    QCOMPARE(switched.count(), 1);

    // The argument meta-types of every method are left to be resolved by name: Qt 5's moc
    // answers with the type id -1, Qt 6's with an invalid QMetaType.
    for (int index = 0; index < 7; ++index) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // A value that no real answer would have, so the comparison fails if the call leaves it
        // untouched.
        int answer = 12345;
        const int unresolved = -1;
#else
        QMetaType answer = QMetaType::fromType<int>();
        const QMetaType unresolved;
#endif
        int argument = 0;
        // Here the array has another meaning: entry 0 receives the answer and entry 1 holds the
        // number of the argument asked about.
        void *query[] = {&answer, &argument};
        QCOMPARE(panel.qt_metacall(QMetaObject::RegisterMethodArgumentMetaType, offset + index, query),
                 index - 7);
        QCOMPARE(answer, unresolved);
    }

    // Slots are reached through the table by name too.
    QVERIFY(QMetaObject::invokeMethod(&panel, "on_pushButtonCloseDirTree_clicked"));
    // The first emission came from calling the signal's index directly and the second from the
    // slot, so the slot emits exactly once.
    QCOMPARE(switched.count(), 2);
    QTreeWidgetItem *favorites = favoritesSection(panel);
    // Calls by name work for private slots too. The panel lives in the calling thread, so the slot
    // has already run when the call returns and the spy can be read at once.
    QVERIFY(QMetaObject::invokeMethod(&panel, "slotItemPressed", Q_ARG(QTreeWidgetItem *, favorites),
                                      Q_ARG(int, 0)));
    QCOMPARE(spiedTexts(opened), QStringList({path, favoritesLabel}));

    // An index past the class's methods passes through unchanged less the seven.
    QCOMPARE(panel.qt_metacall(QMetaObject::InvokeMetaMethod, offset + 7, noArguments), 0);
}

void tst_Panel::signalsByMemberFunctionPointer()
{
    const QMetaObject &meta = FileSystemView::staticMetaObject;
    // Finding a signal from its member function pointer uses a different lookup than the calls by
    // index or name, and it has to lead to the same numbers.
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
    // Signals are public functions, so the test can emit one from outside the class; emit itself
    // expands to nothing.
    emit panel.sglOpenFileDirectory(QStringLiteral("/a"));
    closeButtonOf(panel)->click();
    // Holds only the path emitted by hand, so the click on the close button has added nothing to
    // it.
    QCOMPARE(received, QStringList({QStringLiteral("/a")}));
    QCOMPARE(switches, 1);
}

void tst_Panel::metacastAndQobjectCast()
{
    TestEnvironment env;
    FileSystemView panel;
    QCOMPARE(panel.qt_metacast("FileSystemView"), static_cast<void *>(&panel));
    QCOMPARE(panel.qt_metacast("QFrame"), panel.QFrame::qt_metacast("QFrame"));
    // The cast to the base comes before the one to void *, so the pointer is adjusted if the base
    // does not start at the panel's own address. The QWidget line does the same.
    QCOMPARE(panel.qt_metacast("QFrame"), static_cast<void *>(static_cast<QFrame *>(&panel)));
    QCOMPARE(panel.qt_metacast("QWidget"), static_cast<void *>(static_cast<QWidget *>(&panel)));
    QCOMPARE(panel.qt_metacast(nullptr), static_cast<void *>(nullptr));
    QCOMPARE(panel.qt_metacast("NoSuchClass"), static_cast<void *>(nullptr));
    // Class names are compared with case, so this spelling must find nothing.
    QCOMPARE(panel.qt_metacast("filesystemview"), static_cast<void *>(nullptr));

    QObject *object = &panel;
    QCOMPARE(qobject_cast<FileSystemView *>(object), &panel);
    QCOMPARE(qobject_cast<QFrame *>(object), static_cast<QFrame *>(&panel));
    QFrame plain;
    // The reverse case: a frame that is not the panel must give null, even though the panel is a
    // frame.
    QCOMPARE(qobject_cast<FileSystemView *>(static_cast<QObject *>(&plain)), static_cast<FileSystemView *>(nullptr));
    QVERIFY(panel.inherits("QFrame"));
}

// ---------------------------------------------------------------- wiring

void tst_Panel::wiringDelivers()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {QStringLiteral("chosen")}));
    FileSystemView panel;
    TestFileView fileView;
    TestMainWindow mainWindow;
    // Connects both directions at once: paths from the panel go to the file view, and the file
    // view's requests to add a favorite come back to the panel. The main window call below handles
    // only the close button.
    panel.BindingConnectionsWithWidget(&fileView);
    panel.ConnectWithMainWindow(&mainWindow);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QVERIFY(pressItem(desktopSection(panel)));
    // Direct delivery: the host's slot has run when the press returns.
    QCOMPARE(fileView.opened, QStringList({env.desktopPath()}));

    const QString chosen = QDir(env.root()).filePath(QStringLiteral("chosen"));
    // Travels from host to panel. The next two checks show that the row is in the tree and the
    // favorites file on disk by the time the emit returns, with no events processed in between.
    emit fileView.sglAddFavoritesItem(chosen);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({chosen}));
    QVERIFY(QFileInfo::exists(env.favoritesFile()));

    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(mainWindow.switches, 1);
    // Still the one entry from the press on Desktop, so neither adding a favorite nor closing has
    // opened anything.
    QCOMPARE(fileView.opened.size(), 1);
}

void tst_Panel::doubledWiringDeliversTwice()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.root(), {QStringLiteral("chosen")}));
    FileSystemView panel;
    TestFileView fileView;
    TestMainWindow mainWindow;
    panel.BindingConnectionsWithWidget(&fileView);
    // Wiring the same host again adds a second set of connections and does not replace the first.
    // A host should therefore call this once for each view.
    panel.BindingConnectionsWithWidget(&fileView);
    panel.ConnectWithMainWindow(&mainWindow);
    panel.ConnectWithMainWindow(&mainWindow);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QVERIFY(pressItem(favoritesSection(panel)));
    // One press, two entries: each connection delivers on its own.
    QCOMPARE(fileView.opened, QStringList({favoritesLabel, favoritesLabel}));

    // The second delivery finds the folder listed and changes nothing.
    const QString chosen = QDir(env.root()).filePath(QStringLiteral("chosen"));
    emit fileView.sglAddFavoritesItem(chosen);
    QCOMPARE(childPaths(favoritesSection(panel)), QStringList({chosen}));

    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(mainWindow.switches, 2);
}

void tst_Panel::twoFileViewsBothReceive()
{
    TestEnvironment env;
    FileSystemView panel;
    TestFileView first;
    TestFileView second;
    panel.BindingConnectionsWithWidget(&first);
    // A second file view joins the first and does not take its place, so both receive each path.
    panel.BindingConnectionsWithWidget(&second);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QVERIFY(pressItem(computerSection(panel)));
    QCOMPARE(first.opened, QStringList({computerLabel}));
    QCOMPARE(second.opened, QStringList({computerLabel}));
}

void tst_Panel::pressBeforeWiringIsNotReplayed()
{
    TestEnvironment env;
    FileSystemView panel;
    TestFileView fileView;
    TestMainWindow mainWindow;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Shows that the press did emit while nobody was connected; otherwise the empty host below
    // would prove nothing.
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QVERIFY(pressItem(desktopSection(panel)));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);

    panel.BindingConnectionsWithWidget(&fileView);
    panel.ConnectWithMainWindow(&mainWindow);
    // Gives any queued delivery a chance to arrive before the host is checked to be empty.
    QCoreApplication::processEvents();
    QVERIFY(fileView.opened.isEmpty());
    QCOMPARE(mainWindow.switches, 0);

    QVERIFY(pressItem(favoritesSection(panel)));
    QCOMPARE(fileView.opened, QStringList({favoritesLabel}));
}

void tst_Panel::hostWithoutMembersLeavesPanelWorking_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("plain widget") << QStringLiteral("plain");
    QTest::newRow("null") << QStringLiteral("null");
    // Both hosts are real here but in each other's place, so each lacks the members that the other
    // wiring call looks for.
    QTest::newRow("main window given as file view") << QStringLiteral("swapped");
}

void tst_Panel::hostWithoutMembersLeavesPanelWorking()
{
    QFETCH(QString, host);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner/deeper")}));
    FileSystemView panel;
    QWidget plain;
    TestFileView fileView;
    TestMainWindow mainWindow;
    {
        // Lives only in this block, so messages printed while the panel is shown and pressed later
        // go to the normal handler again.
        MessageCapture capture;
        MessageCapture::messages().clear();
        if (host == QLatin1String("plain")) {
            panel.BindingConnectionsWithWidget(&plain);
            panel.ConnectWithMainWindow(&plain);
        } else if (host == QLatin1String("null")) {
            panel.BindingConnectionsWithWidget(nullptr);
            panel.ConnectWithMainWindow(nullptr);
        } else {
            panel.BindingConnectionsWithWidget(&mainWindow);
            panel.ConnectWithMainWindow(&fileView);
        }
        // Qt reports each of the three failed connections on its own; the panel says nothing more.
        const QStringList reports = MessageCapture::messages().filter(QStringLiteral("QObject::connect: No such"))
            + MessageCapture::messages().filter(QStringLiteral("QObject::connect: Cannot connect"));
        // An unknown member and a null object are reported with different texts, so both kinds are
        // added up. Two reports come from the file view wiring and one from the main window
        // wiring.
        QCOMPARE(reports.size(), 3);
    }

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);
    QTreeWidgetItem *alpha = childByText(desktopSection(panel), QStringLiteral("Alpha"));
    QVERIFY(alpha);
    QVERIFY(pressItem(alpha));
    QCOMPARE(spiedTexts(opened), QStringList({QDir(env.desktopPath()).filePath(QStringLiteral("Alpha"))}));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    QCOMPARE(switched.count(), 1);
    alpha->setExpanded(true);
    // Child 0 is inner, which was never expanded itself, yet it already lists deeper. Expanding
    // Alpha has filled the level below its children, even though the wiring failed.
    QCOMPARE(childTexts(alpha->child(0)), QStringList({QStringLiteral("deeper")}));
    QVERIFY(fileView.opened.isEmpty());
    QCOMPARE(mainWindow.switches, 0);
}

void tst_Panel::destroyedHostLeavesPanelWorking()
{
    TestEnvironment env;
    FileSystemView panel;
    // Held by pointer so that the hosts can be destroyed in the middle of the test while the panel
    // lives on.
    auto fileView = std::make_unique<TestFileView>();
    auto mainWindow = std::make_unique<TestMainWindow>();
    panel.BindingConnectionsWithWidget(fileView.get());
    panel.ConnectWithMainWindow(mainWindow.get());
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(pressItem(desktopSection(panel)));
    QCOMPARE(fileView->opened.size(), 1);

    // Qt drops the connections of a destroyed QObject, so the panel needs no notice from its host
    // before it goes away.
    fileView.reset();
    mainWindow.reset();
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);
    QSignalSpy switched(&panel, &FileSystemView::sglSwitchToPreviousView);
    QVERIFY(pressItem(desktopSection(panel)));
    QTest::mouseClick(closeButtonOf(panel), Qt::LeftButton);
    // The spies were created after the first press, so one stands for the second press alone.
    QCOMPARE(opened.count(), 1);
    QCOMPARE(switched.count(), 1);
}

// ---------------------------------------------------------------- presses

void tst_Panel::pressEmitsPathOfRecord_data()
{
    // The texts lead from the section down to the item to press, one for each level.
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("expected");

    // Paths are relative to the test's root folder; "@" stands for it.
    const QString drive = QDir::drives().value(0).absolutePath();
    QTest::newRow("Favorites section") << QStringList{favoritesLabel} << favoritesLabel;
    // This section emits a real path and not its label, unlike the other two.
    QTest::newRow("Desktop section") << QStringList{desktopLabel} << QStringLiteral("@/home/Desktop");
    QTest::newRow("This Computer section") << QStringList{computerLabel} << computerLabel;
    // The drive's row text and its emitted path are the same string, such as "/" on Unix. It comes
    // from the machine running the test, so it has no "@".
    QTest::newRow("drive") << QStringList{computerLabel, drive} << drive;
    QTest::newRow("favorite") << QStringList{favoritesLabel, QStringLiteral("Chosen")}
                              << QStringLiteral("@/elsewhere/Chosen");
    QTest::newRow("folder under a favorite") << QStringList{favoritesLabel, QStringLiteral("Chosen"), QStringLiteral("below")}
                                             << QStringLiteral("@/elsewhere/Chosen/below");
    QTest::newRow("desktop folder") << QStringList{desktopLabel, QStringLiteral("Alpha")}
                                    << QStringLiteral("@/home/Desktop/Alpha");
    QTest::newRow("nested folder") << QStringList{desktopLabel, QStringLiteral("Alpha"), QStringLiteral("inner")}
                                   << QStringLiteral("@/home/Desktop/Alpha/inner");
}

void tst_Panel::pressEmitsPathOfRecord()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, expected);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner"), QStringLiteral("beta")}));
    QVERIFY(makeFolders(env.root(), {QStringLiteral("elsewhere/Chosen/below")}));
    // Turns "@/home/Desktop/Alpha" into the same path under this run's root folder. Rows without
    // "@", such as the labels and the drive, stay as they are.
    expected.replace(QLatin1Char('@'), env.root());

    FileSystemView panel;
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    // The favorite is added through the host's signal, so the wiring has to come before this line.
    emit fileView.sglAddFavoritesItem(QDir(env.root()).filePath(QStringLiteral("elsewhere/Chosen")));
    // The extra height leaves room for more rows, so that nested items can be in view when they
    // are pressed.
    panel.resize(400, 2000);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    QTreeWidgetItem *item = itemByTexts(panel, texts);
    // A null item would crash in the press, so the test stops here and prints the steps, for
    // example Desktop>Alpha>inner.
    QVERIFY2(item, qPrintable(texts.join(QLatin1Char('>'))));
    // Created after the item has been looked up, so it records the press and nothing from the
    // steps that led to the row.
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QVERIFY(pressItem(item));
    QCOMPARE(spiedTexts(spy), QStringList({expected}));
    QCOMPARE(fileView.opened, QStringList({expected}));
}

void tst_Panel::pressWithAnyButton_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
    QTest::newRow("middle") << int(Qt::MiddleButton);
}

void tst_Panel::pressWithAnyButton()
{
    QFETCH(int, button);
    TestEnvironment env;
    FileSystemView panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    // The int from the row is cast back to the enum. Each button has to count as a press, so a
    // right or middle press opens the item just as a left one does.
    QVERIFY(pressItem(computerSection(panel), Qt::MouseButton(button)));
    QCOMPARE(spiedTexts(spy), QStringList({computerLabel}));
}

void tst_Panel::pressesAreNeverFiltered()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Gone")}));
    FileSystemView panel;
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    QTreeWidgetItem *gone = childByText(desktopSection(panel), QStringLiteral("Gone"));
    QVERIFY(gone);
    const QString path = QDir(env.desktopPath()).filePath(QStringLiteral("Gone"));

    QVERIFY(pressItem(gone));
    // The item is already current now, so emission tied to a change of the current item would miss
    // this press.
    QVERIFY(pressItem(gone));
    QCOMPARE(treeOf(panel)->currentItem(), gone);
    // Already current, and no longer on disk: it still emits.
    QVERIFY(QDir(path).removeRecursively());
    QVERIFY(pressItem(gone));
    // Three presses give three equal paths: repeats are not merged, and the folder is not looked
    // up on disk before emitting.
    QCOMPARE(spiedTexts(spy), QStringList({path, path, path}));
}

void tst_Panel::keyboardNavigationEmitsNothing()
{
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner"), QStringLiteral("beta")}));
    FileSystemView panel;
    TestFileView fileView;
    QVERIFY(showWithFocusedTree(panel, fileView));
    QTreeWidget *tree = treeOf(panel);
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);

    // Setting the current item from code is not a press, and the final count of zero covers it
    // too.
    tree->setCurrentItem(favoritesSection(panel));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), desktopSection(panel));
    QTest::keyClick(tree, Qt::Key_Down);
    // Desktop is open, so its first folder comes next and not This Computer.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Alpha"));
    QTest::keyClick(tree, Qt::Key_Right); // expands Alpha
    QVERIFY(tree->currentItem()->isExpanded());
    QTest::keyClick(tree, Qt::Key_End);
    QTest::keyClick(tree, Qt::Key_Home);
    QTest::keyClick(tree, Qt::Key_Space);
    // Home brought the selection back to the first row, and Space leaves it there.
    QCOMPARE(tree->currentItem(), favoritesSection(panel));
    QCOMPARE(spy.count(), 0);
    QVERIFY(fileView.opened.isEmpty());
}

void tst_Panel::openKeysEmitOncePerPress_data()
{
    QTest::addColumn<QString>("input"); // a key, or "double click"
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("opened");    // emissions of the current item's path beyond its presses

    QTest::newRow("Return") << "key" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("Enter") << "key" << int(Qt::Key_Enter) << int(Qt::NoModifier) << 1;
    QTest::newRow("keypad Enter") << "key" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 1;
    // Sends a press and then a repeat without a release between them; the expected single emission
    // means that the repeats are ignored.
    QTest::newRow("Return held down") << "held" << int(Qt::Key_Return) << int(Qt::NoModifier) << 1;
    QTest::newRow("Down moves, opens nothing") << "key" << int(Qt::Key_Down) << int(Qt::NoModifier) << 0;
    QTest::newRow("Space") << "key" << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
    // Expects nothing beyond the presses: the double click itself must not open the folder again.
    // The key and modifier columns are unused in this row.
    QTest::newRow("double click") << "double click" << 0 << 0 << 0;
}

void tst_Panel::openKeysEmitOncePerPress()
{
    QFETCH(QString, input);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, opened);
    TestEnvironment env;
    QVERIFY(makeFolders(env.desktopPath(), {QStringLiteral("Alpha/inner"), QStringLiteral("beta")}));
    FileSystemView panel;
    TestFileView fileView;
    QVERIFY(showWithFocusedTree(panel, fileView));
    QTreeWidget *tree = treeOf(panel);
    QTreeWidgetItem *alpha = childByText(desktopSection(panel), QStringLiteral("Alpha"));
    tree->setCurrentItem(alpha);
    QSignalSpy spy(&panel, &FileSystemView::sglOpenFileDirectory);
    // Counts the tree's own press signals, so the expected number of emissions can follow what Qt
    // really delivered.
    QSignalSpy presses(tree, &QTreeWidget::itemPressed);

    const auto keyModifiers = Qt::KeyboardModifiers(modifiers);
    if (input == QLatin1String("double click")) {
        // Item views take mouse events on their viewport, and visualItemRect is given in viewport
        // coordinates, so the two belong together.
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(alpha).center());
    } else if (input == QLatin1String("held")) {
        QTest::keyPress(tree, Qt::Key(key), keyModifiers);
        // The last argument marks the event as an auto-repeat, which tells a held key from one
        // pressed twice. The event can live on the stack because sendEvent delivers it before
        // returning and does not take it over.
        QKeyEvent repeated(QEvent::KeyPress, key, keyModifiers, QString(), true);
        QApplication::sendEvent(tree, &repeated);
        QTest::keyRelease(tree, Qt::Key(key), keyModifiers);
    } else {
        QTest::keyClick(tree, Qt::Key(key), keyModifiers);
    }

    // Qt may deliver the second press of a double click as the double click itself.
    if (input == QLatin1String("double click"))
        QVERIFY(presses.count() >= 1);
    else
        QCOMPARE(presses.count(), 0);
    QStringList expected;
    // Return gives 1 + 0 = 1 path, and Down gives 0 + 0 = 0. A double click gives 0 plus the one
    // or two presses counted.
    for (int i = 0; i < opened + presses.count(); ++i)
        expected.append(QDir(env.desktopPath()).filePath(QStringLiteral("Alpha")));
    QCOMPARE(spiedTexts(spy), expected);
    QCOMPARE(fileView.opened, spiedTexts(spy));
}

void tst_Panel::closeButtonEmitsOncePerClick()
{
    TestEnvironment env;
    FileSystemView panel;
    TestMainWindow mainWindow;
    panel.ConnectWithMainWindow(&mainWindow);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QSignalSpy spy(&panel, &FileSystemView::sglSwitchToPreviousView);
    QSignalSpy opened(&panel, &FileSystemView::sglOpenFileDirectory);

    QPushButton *button = closeButtonOf(panel);
    QTest::mouseClick(button, Qt::LeftButton);
    // Exactly one emission also shows that the button's click is not connected to the slot twice.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(mainWindow.switches, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    // One click from before plus two in quick succession: the pair counts as two clicks and is not
    // merged.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(mainWindow.switches, 3);
    // A press without release is no click.
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(spy.count(), 3);
    QTest::mouseRelease(button, Qt::LeftButton);
    // The release completes the click, so the fourth emission comes here and not at the press.
    QCOMPARE(spy.count(), 4);
    QCOMPARE(opened.count(), 0);
}

// ---------------------------------------------------------------- translations

void tst_Panel::realQmFilesInContextFileSystemView_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("desktop");
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Schreibtisch");
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Bureau");
}

void tst_Panel::realQmFilesInContextFileSystemView()
{
    QFETCH(QString, language);
    QFETCH(QString, desktop);
    const QFileInfo file(qmFile(language));
    QVERIFY2(file.isFile(), qPrintable(file.filePath()));
    QVERIFY(file.size() > 0);
    QTranslator translator;
    // This translator is only loaded and not installed, so the lookups below ask the file itself
    // and leave the application's texts alone.
    QVERIFY(translator.load(file.filePath()));
    QVERIFY(!translator.isEmpty());
    QCOMPARE(translator.language(), language);
    QCOMPARE(translator.translate("FileSystemView", "Desktop"), desktop);
    // The file holds the words under the class name as context, and a lookup in another context
    // finds nothing and gives an empty string.
    QCOMPARE(translator.translate("SomeOtherContext", "Desktop"), QString());
}

void tst_Panel::trAndTrUtf8TranslateInContext()
{
    // With no translator installed, tr returns the source text. This also depends on earlier tests
    // having removed theirs.
    QCOMPARE(FileSystemView::tr("Desktop"), desktopLabel);
    InstalledTranslator translator(QStringLiteral("de"));
    QVERIFY(translator.isLoaded());
    QCOMPARE(FileSystemView::tr("Desktop"), QStringLiteral("Schreibtisch"));
    // The null disambiguation and the count of -1 are the defaults of tr, where -1 means no plural
    // form, so passing them must not change the result.
    QCOMPARE(FileSystemView::tr("This Computer", nullptr, -1), QStringLiteral("Dieser Computer"));
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6's Q_OBJECT declares no trUtf8.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QCOMPARE(FileSystemView::trUtf8("Desktop"), QStringLiteral("Schreibtisch"));
    QCOMPARE(FileSystemView::trUtf8("Favorites", nullptr, -1), QStringLiteral("Favoriten"));
    QT_WARNING_POP
#endif
}

void tst_Panel::translatedTexts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("sections");
    // Both languages label the button with a multiplication sign, where the source text is the
    // letter X.
    QTest::newRow("de") << QStringLiteral("de") << QStringLiteral("Formular") << QStringLiteral("\u00d7")
                        << QStringList{QStringLiteral("Favoriten"), QStringLiteral("Schreibtisch"),
                                       QStringLiteral("Dieser Computer")};
    QTest::newRow("fr") << QStringLiteral("fr") << QStringLiteral("Formulaire") << QStringLiteral("\u00d7")
                        << QStringList{QStringLiteral("Favoris"), QStringLiteral("Bureau"),
                                       QStringLiteral("Ce PC")};
}

void tst_Panel::translatedTexts()
{
    QFETCH(QString, language);
    QFETCH(QString, title);
    QFETCH(QString, button);
    QFETCH(QStringList, sections);
    TestEnvironment env;
    // Installed before the panel is built, because the panel takes its texts during construction.
    InstalledTranslator translator(language);
    QVERIFY(translator.isLoaded());

    FileSystemView panel;
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    QCOMPARE(panel.windowTitle(), title);
    QCOMPARE(closeButtonOf(panel)->text(), button);
    QTreeWidget *tree = treeOf(panel);
    QCOMPARE(topLevelTexts(tree), sections);
    // The tips do not follow the language: they still show the English labels and the desktop
    // path.
    QCOMPARE(topLevelToolTips(tree), QStringList({favoritesLabel, env.desktopPath(), computerLabel}));

    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    QVERIFY(pressItem(favoritesSection(panel)));
    QVERIFY(pressItem(desktopSection(panel)));
    QVERIFY(pressItem(computerSection(panel)));
    // Presses emit the same strings in every language, so a host can recognise Favorites and This
    // Computer by fixed names whatever the tree displays.
    QCOMPARE(fileView.opened, QStringList({favoritesLabel, env.desktopPath(), computerLabel}));
}

void tst_Panel::translatorInstalledLaterChangesNothing()
{
    TestEnvironment env;
    FileSystemView panel;
    TestFileView fileView;
    panel.BindingConnectionsWithWidget(&fileView);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    InstalledTranslator translator(QStringLiteral("de"));
    QVERIFY(translator.isLoaded());
    QCoreApplication::processEvents(); // delivers the LanguageChange events
    // Shows that the translator is active by now, so the unchanged texts below come from the panel
    // and not from a translation that failed.
    QCOMPARE(FileSystemView::tr("Desktop"), QStringLiteral("Schreibtisch"));

    QCOMPARE(panel.windowTitle(), QStringLiteral("Form"));
    QCOMPARE(closeButtonOf(panel)->text(), QStringLiteral("X"));
    // The rows keep the texts they were built with; showing another language takes a new panel.
    QCOMPARE(topLevelTexts(treeOf(panel)), QStringList({favoritesLabel, desktopLabel, computerLabel}));
    QCOMPARE(topLevelToolTips(treeOf(panel)), QStringList({favoritesLabel, env.desktopPath(), computerLabel}));
    QVERIFY(pressItem(favoritesSection(panel)));
    QVERIFY(pressItem(computerSection(panel)));
    // After the late change of language the presses still reach the host and still carry the fixed
    // labels.
    QCOMPARE(fileView.opened, QStringList({favoritesLabel, computerLabel}));
}

// Provides main with an application object, which widgets need before they can be created. The moc
// output is included after it because the test class is declared in a source file and not in a
// header.
QTEST_MAIN(tst_Panel)
#include "tst_panel.moc"
