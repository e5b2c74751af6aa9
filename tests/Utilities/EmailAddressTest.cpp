/*
 * EmailAddress::mailtoLink builds a mailto QUrl only from addresses that isPlain accepts, joining
 * them with commas and percent-encoding the subject and body. An empty list, an empty address or
 * any hostile address gives an invalid QUrl instead of a link.
 */
#include "Utilities/EmailAddress.h"

#include "support/HostileEmailAddresses.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

TEST(EmailAddress, AMailtoLinkHoldsOnlyPlainAddressesAndEncodesTheRest)
{
    EXPECT_EQ(EmailAddress::mailtoLink({QStringLiteral("a@example.com")}, QString(), QString()).toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@example.com"));
    // The apostrophe becomes %27, spaces %20 and the ampersand %26, so it cannot start a new query
    // field; the bare newline in the body is sent as CRLF, %0D%0A.
    EXPECT_EQ(EmailAddress::mailtoLink({QStringLiteral("a@example.com"), QStringLiteral("o'brien@example.org")}, QStringLiteral("Hi & bye"),
                                       QStringLiteral("One\nTwo"))
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("mailto:a@example.com,o%27brien@example.org?subject=Hi%20%26%20bye&body=One%0D%0ATwo"));
    EXPECT_FALSE(EmailAddress::mailtoLink({}, QStringLiteral("Hi"), QString()).isValid());
    EXPECT_FALSE(EmailAddress::mailtoLink({QString()}, QStringLiteral("Hi"), QString()).isValid());
    // The typed text is taken as it is: blanks around it are the caller's to trim.
    EXPECT_FALSE(EmailAddress::isPlain(QStringLiteral(" a@example.com")));
    for (const QString& hostile : hostileEmailAddresses()) {
        EXPECT_FALSE(EmailAddress::isPlain(hostile)) << hostile.toStdString();
        EXPECT_FALSE(EmailAddress::mailtoLink({hostile}, QString(), QString()).isValid()) << hostile.toStdString();
    }
}
